#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

#include <optional>

/**
 * A paper the sheets are laid out for, always portrait. A4 is the paper the page proportions
 * were made for; on another paper the pages take its shape, so that a page fills it as a
 * page fills A4.
 */
class Paper
{
public:
    enum class Id { A4, Letter, Legal, A3, A5 };

    /** A4. */
    Paper() = default;
    explicit Paper(Id id);

    /** Every paper offered, A4 first. */
    static QList<Paper> all();
    /**
     * The paper named \a name ("a4", "letter", "legal", "a3", "a5") in any letter case; none
     * for any other text.
     */
    static std::optional<Paper> fromName(const QString &name);

    Id id() const { return paperId; }
    /** The name settings and the command line know it by: "a4", "letter", ... */
    QString name() const;
    /** The paper as a printer or a PDF takes it. */
    QPageSize pageSize() const;
    /**
     * How much wider for its height this paper is than A4: (width / height) / (210 / 297),
     * exactly 1 for A4.
     */
    double shapeAgainstA4() const;

    bool operator==(const Paper &other) const { return paperId == other.paperId; }
    bool operator!=(const Paper &other) const { return paperId != other.paperId; }

private:
    Id paperId = Id::A4;
};
