#pragma once

#include "document/document.h"
#include "document/pageitem.h"

#include <QGraphicsScene>
#include <QList>
#include <QPixmap>

/**
 * A document cut by hand, the way pagination cuts it: consecutive bands of the given
 * heights from the top of the image, one linked segment per band in a scene of their own.
 */
class SegmentChain
{
public:
    SegmentChain(const QPixmap &image, const QList<double> &heights)
    {
        double top = 0;
        for (const double height : heights) {
            auto *segment = new PageItem(image, QRectF(0, top, image.width(), height), &document);
            segment->setPageIndex(segments.size());
            scene.addItem(segment);
            if (!segments.isEmpty())
                segments.last()->setNextSegment(segment);
            segments.append(segment);
            top += height;
        }
    }

    PageItem *at(int index) const { return segments.at(index); }

    /** Holds the values that the pages and sheets share; its own scenes stay empty. */
    Document document;
    QGraphicsScene scene;
    QList<PageItem *> segments;
};
