#include "document/paper.h"

#include <QSizeF>

#include <iterator>

namespace {

struct PaperEntry
{
    Paper::Id id;
    const char *name;
    QPageSize::PageSizeId pageSize;
};

const PaperEntry papers[] = {
        {Paper::Id::A4, "a4", QPageSize::A4},
        {Paper::Id::Letter, "letter", QPageSize::Letter},
        {Paper::Id::Legal, "legal", QPageSize::Legal},
        {Paper::Id::A3, "a3", QPageSize::A3},
        {Paper::Id::A5, "a5", QPageSize::A5},
};

const PaperEntry &entryOf(Paper::Id id)
{
    for (const PaperEntry &entry : papers) {
        if (entry.id == id)
            return entry;
    }
    return papers[0];
}

// The shape in the paper's own units (millimetres for the A series, inches for the American
// papers), so that A4 is exactly 210 / 297 and Letter exactly 8.5 / 11.
double shapeOf(QPageSize::PageSizeId id)
{
    const QSizeF size = QPageSize(id).definitionSize();
    return size.width() / size.height();
}

} // namespace

Paper::Paper(Id id)
    : paperId(id)
{
}

QList<Paper> Paper::all()
{
    QList<Paper> result;
    for (const PaperEntry &entry : papers)
        result.append(Paper(entry.id));
    return result;
}

std::optional<Paper> Paper::fromName(const QString &name)
{
    for (const PaperEntry &entry : papers) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return Paper(entry.id);
    }
    return std::nullopt;
}

QString Paper::name() const
{
    return QLatin1String(entryOf(paperId).name);
}

QPageSize Paper::pageSize() const
{
    return QPageSize(entryOf(paperId).pageSize);
}

double Paper::shapeAgainstA4() const
{
    // A4 divided by itself, so exactly 1: every A4 figure stays as it was.
    return shapeOf(entryOf(paperId).pageSize) / shapeOf(QPageSize::A4);
}
