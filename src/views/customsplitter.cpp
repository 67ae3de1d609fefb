/*
 * Installs its own handle class through createHandle(), which QSplitter calls whenever it needs a
 * handle.
 */
#include "views/customsplitter.h"

#include "views/customsplitterhandle.h"

CustomSplitter::CustomSplitter(QWidget *parent)
    : QSplitter(parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(6);
}

QSplitterHandle *CustomSplitter::createHandle()
{
    return new CustomSplitterHandle(orientation(), this);
}
