#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

/**
 * The modal About dialog: product name, version, the logo for the English interface, a
 * summary of what the program does with a link to the maker's web site, and an OK button.
 * Fonts and the button height follow the screen scale s; the sizes come from the static
 * functions below, where an empty s means there is no primary screen.
 */
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    /** Shows the logo for exactly "en"; any other code gives a 20 px gap instead. */
    void setLanguage(const QString &code);

    /** The rich-text description; Chinese in every interface language. */
    static QString featureText();

    static double titlePointSize(std::optional<double> s);
    /** Point size of the version line and the description. */
    static double textPointSize(std::optional<double> s);
    /** The description's line height as written into its style sheet. */
    static QString lineHeightText(std::optional<double> s);
    static int buttonHeight(std::optional<double> s);

private slots:
    void onOkClicked();

private:
    void applyStyles();
    void setupUi();

    QLabel *titleLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *descriptionLabel = nullptr;
    QLabel *logoLabel = nullptr;
    QPushButton *okButton = nullptr;
    QString language;

    friend class tst_AboutDialog;
};
