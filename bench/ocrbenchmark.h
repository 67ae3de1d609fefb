#pragma once

#include <QString>
#include <QStringList>

class OcrEngine;
/**
 * The searchable text layer, measured as a user meets it: the program exports generated
 * pages of known text with the switch on, as a whole process on all cores, and ocrmypdf adds
 * a text layer to the same PDF exported without it. Both are read back with pdftotext and
 * scored against the text the pages were drawn from; time and peak memory (of the whole
 * process tree) are compared side by side. Prints its own table.
 */
class OcrBenchmark
{
public:
    /** \a program is the built pagivo; the files go into \a folder. */
    OcrBenchmark(QString program, QString folder);

    /** Measures every input whose name contains \a only (all when empty). */
    void run(const QString &only);

private:
    struct Process
    {
        double seconds = -1;
        double cpuSeconds = 0;
        qint64 peakBytes = 0;
    };
    struct Score
    {
        double recall = 0;
        double precision = 0;
    };

    /** Runs \a program to its end, sampling the memory of it and all its children. */
    static Process measure(const QString &program, const QStringList &arguments,
                           const QStringList &environment = QStringList());
    /** Word recall and precision of \a text against the words of \a truth. */
    static Score wordScore(const QString &truth, const QString &text);
    /** The share of \a lines whose first four characters are found in \a text as typed. */
    static double phraseShare(const QStringList &lines, const QString &text);

    void measureInput(const QString &name, const QString &png, const QString &truth,
                      const QStringList &chineseLines, const QStringList &options);
    void scaleRows();
    void scaleRows(const OcrEngine &engine, const QString &family, int size);
    void addRow(const QString &input, const QString &task, const QString &pagivo,
                const QString &reference, const QString &ratio, const QString &target);

    QString program;
    QString folder;
    QStringList rows;
};
