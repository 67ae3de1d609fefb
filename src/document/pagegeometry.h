#pragma once

#include <QRectF>

/**
 * How an image is cut into pages: every page is trunc(width / 0.7) rows tall, page i starts
 * at i times that height, and there are just enough pages to hold every row.
 */
class PageGeometry
{
public:
    /** Rows per page for an image \a width pixels wide. */
    static int pageHeight(int width);
    /** Number of pages: ceil(height / pageHeight(width)). */
    static int pageCount(int width, int height);
    /** The band of page \a index in image pixels; the last one may reach below the image. */
    static QRectF band(int index, int width);
};
