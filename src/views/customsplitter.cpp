#include "views/customsplitter.h"

CustomSplitter::CustomSplitter(QWidget *parent)
    : QSplitter(parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(6);
}
