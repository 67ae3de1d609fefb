#pragma once

#include "document/paper.h"

#include <QRectF>

/**
 * How an image is cut into pages: on A4 every page is trunc(width / 0.7) rows tall, on
 * another paper as much taller or shorter as the paper is narrower or wider than A4, page i
 * starts at i times that height, and there are just enough pages to hold every row.
 */
class PageGeometry
{
public:
    /** The page's width for its height on \a paper: 0.7 on A4. */
    static double pageRatio(const Paper &paper = Paper());
    /** Rows per page for an image \a width pixels wide laid out for \a paper. */
    static int pageHeight(int width, const Paper &paper = Paper());
    /** Number of pages: ceil(height / pageHeight(width, paper)). */
    static int pageCount(int width, int height, const Paper &paper = Paper());
    /** The band of page \a index in image pixels; the last one may reach below the image. */
    static QRectF band(int index, int width, const Paper &paper = Paper());
};
