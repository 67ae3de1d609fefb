#pragma once

#include <QString>

struct ReleaseInfo;

/**
 * What the text of a release manifest may become on screen. The release host is outside the
 * program's control, so its fields are cut to a sane length and its markup is reduced to
 * text formatting: no images, style sheets or other resources, no links but web addresses,
 * and no nesting deep enough to stall the text layout.
 */
class ReleaseText
{
public:
    /** Longest version, title or date, in characters. */
    static constexpr qsizetype lineLimit = 200;
    /** Longest release notes, in characters. */
    static constexpr qsizetype notesLimit = 64 * 1024;
    /** Elements open inside one another, and tables among them. */
    static constexpr int maximumDepth = 16;
    static constexpr int maximumTableDepth = 2;

    /** \a text cut to \a limit characters, ending in "…" when it was longer. */
    static QString capped(const QString &text, qsizetype limit);

    /** \a info with each text field capped to its limit. */
    static ReleaseInfo capped(const ReleaseInfo &info);

    /**
     * The markup of \a html that is safe to render: text formatting, lists, tables and links
     * to http and https addresses. Everything else is dropped (a dropped element's text is
     * kept, except that of style sheets and scripts), attributes other than a link's address
     * go, stray "<" become text, and every element is closed.
     */
    static QString safeHtml(const QString &html);

    /** The release notes \a notes as lines of plain text; markup is read as safeHtml() keeps
        it, plain text stays as it is. */
    static QString plainText(const QString &notes);
};
