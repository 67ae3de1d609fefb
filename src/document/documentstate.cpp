#include "document/documentstate.h"

bool DocumentState::operator==(const DocumentState &other) const
{
    // Two images are the same image only if they share their pixels: a trim gives another.
    return image.cacheKey() == other.image.cacheKey() && bands == other.bands
            && snapOffsets == other.snapOffsets && fourUp == other.fourUp
            && pageNumbers == other.pageNumbers && singleMargin == other.singleMargin
            && quadMargin == other.quadMargin;
}
