#pragma once

#include <QSplitter>

/** The central splitter: neither view can be collapsed, and the handle is 6 px wide. */
class CustomSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit CustomSplitter(QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};
