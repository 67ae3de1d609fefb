/*
 * Checks how release text is shortened, filtered and flattened by ReleaseText, and how
 * ReleaseNotesDocument lays it out without fetching what its markup refers to. The string tests
 * compare exact results row by row. The two document tests work on real layouts: one sends
 * oversized notes through capped(), safeHtml() and the document in that order, the other hands raw
 * markup straight to the document and searches the painted pixels for red. That second test
 * depends on the picture written by initTestCase(), which Qt Test runs before the data functions.
 */
#include "update/releasenotesdocument.h"
#include "update/releasetext.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// What text from the release host may become on screen.
class tst_ReleaseText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void capped_data();
    void capped();
    void safeHtml_data();
    void safeHtml();
    void plainText_data();
    void plainText();
    void hostileNotesLayOut_data();
    void hostileNotesLayOut();
    void documentLoadsNothing_data();
    void documentLoadsNothing();

private:
    /** \a html laid out at the notice's width and painted. */
    static QImage render(QTextDocument &document, const QString &html);
    static bool hasRed(const QImage &image);

    // Deleted with its contents when the test object goes, so the picture and the style sheet last
    // for the whole run.
    QTemporaryDir dir;
    QString redImage;
};

void tst_ReleaseText::initTestCase()
{
    QVERIFY(dir.isValid());
    // A local picture that must never appear: every one of its pixels is pure red.
    redImage = dir.filePath(QStringLiteral("red.png"));
    QImage red(200, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Without the file nothing could turn red and the check on the document would prove nothing. A
    // failure here keeps Qt Test from running the test functions.
    QVERIFY(red.save(redImage));
}

// Limits count UTF-16 units and include the ellipsis: "abcdef" at 5 keeps four letters plus the
// mark. In the emoji row the fourth unit is the first half of a pair, so the cut steps back to
// three letters and the result is one unit under the limit.
void tst_ReleaseText::capped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("shorter") << "2.8.0" << 10 << "2.8.0";
    QTest::newRow("exactly the limit") << "abcde" << 5 << "abcde";
    QTest::newRow("one over") << "abcdef" << 5 << "abcd…";
    QTest::newRow("empty") << "" << 5 << "";
    // U+1F600 takes two UTF-16 units; half of it is no character at all.
    QTest::newRow("never half a character") << QString::fromUtf8("abc\U0001F600xyz") << 5 << "abc…";
}

void tst_ReleaseText::capped()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QTEST(ReleaseText::capped(text, limit), "expected");
}

void tst_ReleaseText::safeHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << "Faster paging & more"
                                << "Faster paging & more";
    // Tag names come out in lower case and the self-closing slash goes, so the output has one
    // spelling for each element.
    QTest::newRow("formatting kept") << "<P>a <b>b</b><br/>c</P>"
                                     << "<p>a <b>b</b><br>c</p>";
    QTest::newRow("lists kept") << "<ul><li>one</li><li>two</li></ul>"
                                << "<ul><li>one</li><li>two</li></ul>";
    // The second item closes the first, and the end of the list closes the second, although the
    // input has no closing item tags.
    QTest::newRow("list items end each other") << "<ul><li>one<li>two</ul>"
                                               << "<ul><li>one</li><li>two</li></ul>";
    QTest::newRow("images dropped") << "a<img src=\"file:///dev/zero\">b<IMG SRC=/dev/urandom>c"
                                    << "abc";
    QTest::newRow("attributes dropped")
            << "<p style=\"background-image: url(file:///etc/passwd)\">x</p>"
               "<table background=\"/etc/group\"><tr><td bgcolor=red>y</td></tr></table>"
            << "<p>x</p><table><tr><td>y</td></tr></table>";
    // Here the content goes with the element. Other dropped elements, such as the third table
    // below, leave their text behind.
    QTest::newRow("style sheets and scripts dropped with their content")
            << "<link rel=\"stylesheet\" href=\"file:///etc/passwd\"><style>@import "
               "url(/dev/zero); p { color: red }</style><script>x()</script>text"
            << "text";
    // The address is written anew in double quotes with its ampersand escaped, while the bare
    // ampersand in running text above stays as it is.
    QTest::newRow("web link kept") << "<a href='https://pagivo.invalid/notes?a=1&b=2'>notes</a>"
                                   << "<a href=\"https://pagivo.invalid/notes?a=1&amp;b=2\">"
                                      "notes</a>";
    // Only the address goes. The element stays, so the link text and its closing tag still have a
    // partner.
    QTest::newRow("local link loses its address") << "<a href=\"file:///etc/passwd\">x</a>"
                                                  << "<a>x</a>";
    QTest::newRow("script link loses its address") << "<a href=\"javascript:alert(1)\">x</a>"
                                                   << "<a>x</a>";
    QTest::newRow("relative link loses its address") << "<a href=\"../../etc/passwd\">x</a>"
                                                     << "<a>x</a>";
    // Copied into the double-quoted output, this quote would end the address early and turn the
    // rest into a style attribute.
    QTest::newRow("quote in a link drops its address")
            << "<a href='https://pagivo.invalid/\" style=\"x'>x</a>"
            << "<a>x</a>";
    // Entities must not be decoded on the way through, or this text would leave the filter as a
    // real image tag.
    QTest::newRow("escaped tag stays text") << "&lt;img src=\"file:///dev/zero\"&gt;"
                                            << "&lt;img src=\"file:///dev/zero\"&gt;";
    // A space, a digit or the end of the text after the sign means that no tag starts there, so
    // the sign is escaped.
    QTest::newRow("stray less-than") << "a < b <3 <"
                                     << "a &lt; b &lt;3 &lt;";
    QTest::newRow("tag cut off at the end") << "x<img src=\"/dev/zero"
                                            << "x&lt;img src=\"/dev/zero";
    QTest::newRow("comments and declarations dropped")
            << "<!DOCTYPE html><?xml version=\"1.0\"?><!-- <img src=/dev/zero> -->x"
            << "x";
    QTest::newRow("unclosed elements closed") << "<b><i>x"
                                              << "<b><i>x</i></b>";
    QTest::newRow("stray closing tags dropped") << "</td></table>x</b>"
                                                << "x";
    QTest::newRow("closing an outer element closes the inner ones") << "<b><i>x</b>y"
                                                                    << "<b><i>x</i></b>y";
    QTest::newRow("a table inside a table")
            << "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>"
            << "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>";
    // The closing tags of the dropped table have to be dropped too. Otherwise they would close the
    // second table's cell, and y would land outside it instead of joining x as "xy".
    QTest::newRow("a third table is dropped, not its text")
            << "<table><tr><td><table><tr><td><table><tr><td>x</td></tr></table>y</td></tr>"
               "</table>z</td></tr></table>"
            << "<table><tr><td><table><tr><td>xy</td></tr></table>z</td></tr></table>";
    // The four innermost openers are dropped. Of the twenty closing tags sixteen remain, which
    // puts y outside every element.
    QTest::newRow("nesting stops at 16") << QStringLiteral("<div>").repeated(20) + "x"
                    + QStringLiteral("</div>").repeated(20) + "y"
                                         << QStringLiteral("<div>").repeated(16) + "x"
                    + QStringLiteral("</div>").repeated(16) + "y";
}

void tst_ReleaseText::safeHtml()
{
    QFETCH(QString, html);
    QTEST(ReleaseText::safeHtml(html), "expected");
}

void tst_ReleaseText::plainText_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain lines stay") << "• one\n• two"
                                      << "• one\n• two";
    // Paragraphs are separated by a single line break, with no blank line between them and none at
    // the end.
    QTest::newRow("markup becomes lines") << "<p>Faster paging</p><p>Smaller PDFs</p>"
                                          << "Faster paging\nSmaller PDFs";
    // Shown as text: the download dialog's label never renders it.
    QTest::newRow("escaped tag becomes a visible tag")
            << "<p>&lt;img src=\"file:///dev/zero\"&gt;</p>"
            << "<img src=\"file:///dev/zero\">";
    QTest::newRow("style sheet text is not a line") << "<p>x</p><style>p { color: red }</style>"
                                                    << "x";
}

void tst_ReleaseText::plainText()
{
    QFETCH(QString, notes);
    QTEST(ReleaseText::plainText(notes), "expected");
}

void tst_ReleaseText::hostileNotesLayOut_data()
{
    QTest::addColumn<QString>("notes");
    // Qt's layout takes exponential time in nested tables and overflows the stack in deep
    // ones: each of these froze or crashed the notice.
    QTest::newRow("20000 nested tables") << QStringLiteral("<table><tr><td>").repeated(20000);
    // Just 301 characters long: the cost comes from the depth, so a length limit alone would not
    // catch it.
    QTest::newRow("20 nested tables") << QStringLiteral("<table><tr><td>").repeated(20) + "x";
    QTest::newRow("20000 nested lists") << QStringLiteral("<ul><li>").repeated(20000);
    QTest::newRow("900 KB title") << QStringLiteral("Pagivo ").repeated(900 * 1024 / 7);
    // Without a space there is no word boundary at which the line could be broken.
    QTest::newRow("one 900 KB word") << QStringLiteral("x").repeated(900 * 1024);
}

// Capping comes first because the cut can leave elements open or split a tag. safeHtml() then
// closes the former and escapes the latter, so the document gets balanced markup.
void tst_ReleaseText::hostileNotesLayOut()
{
    QFETCH(QString, notes);
    ReleaseNotesDocument document;
    document.setHtml(ReleaseText::safeHtml(ReleaseText::capped(notes, ReleaseText::notesLimit)));
    document.setTextWidth(420);
    // Asking for the size forces the layout to run; setting the markup and the width alone need
    // not do so.
    QVERIFY(document.size().height() > 0);
    // QTextDocument counts the final paragraph separator, so even an empty document has one
    // character.
    QVERIFY(document.characterCount() <= ReleaseText::notesLimit + 1);
}

// The rows reach the same red by different routes: image elements, a table attribute, an inline
// style and an imported sheet.
void tst_ReleaseText::documentLoadsNothing_data()
{
    QTest::addColumn<QString>("html");
    const QString url = QUrl::fromLocalFile(redImage).toString();
    QTest::newRow("image by address") << QStringLiteral("<img src=\"%1\">").arg(url);
    QTest::newRow("image by path") << QStringLiteral("<img src=\"%1\">").arg(redImage);
    QTest::newRow("table background")
            << QStringLiteral("<table background=\"%1\" width=\"100%\" height=\"200\"><tr><td>"
                              "x</td></tr></table>")
                       .arg(redImage);
    QTest::newRow("background in a style")
            << QStringLiteral("<p style=\"background-image: url(%1)\">x<br>x<br>x</p>").arg(url);
    const QString css = dir.filePath(QStringLiteral("red.css"));
    QFile sheet(css);
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("p { background-color: #ff0000; font-size: 80pt }");
    // Closing flushes the rules to disk before a document opens the sheet by its path.
    sheet.close();
    QTest::newRow("imported style sheet")
            << QStringLiteral("<style>@import url(%1);</style><p>xxxxx</p>").arg(css);
}

void tst_ReleaseText::documentLoadsNothing()
{
    QFETCH(QString, html);
    // The markup as it stands, without the filtering: the document alone must hold.
    QTextDocument plain;
    // The control: if a plain QTextDocument showed no red for this markup, the check below would
    // pass without meaning anything.
    QVERIFY2(hasRed(render(plain, html)), "a plain document shows the local file");
    ReleaseNotesDocument document;
    QVERIFY(!hasRed(render(document, html)));
}

// Takes the base class so that both kinds of document go through identical steps. Only the top 300
// pixels are painted, so a row has to show its red there.
QImage tst_ReleaseText::render(QTextDocument &document, const QString &html)
{
    document.setHtml(html);
    document.setTextWidth(420);
    QImage image(420, 300, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, which could happen to be red.
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

// Looks for one exact match. Blended edge pixels do not count, but the evenly filled areas of the
// rows contain pure red, and an RGB32 pixel reads as opaque, just as qRgb() produces it.
bool tst_ReleaseText::hasRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                return true;
        }
    }
    return false;
}

// Creates the application object that text layout and its fonts need before the test object runs.
QTEST_MAIN(tst_ReleaseText)
#include "tst_releasetext.moc"
