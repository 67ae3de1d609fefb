/*
 * Builds the message in two parts: of() sets the file name into the frame, and reason() turns the
 * loader's failure into the phrase in brackets.
 */
#include "mainwindow/refusaltext.h"

#include <QFileInfo>

QString RefusalText::of(const QString &path, ImageLoader::Failure failure)
{
    // Both values go in through one arg() call, so a file name that itself contains "%2" is not
    // taken for a placeholder.
    return tr("%1：无法打开（%2）").arg(QFileInfo(path).fileName(), reason(path, failure));
}

QString RefusalText::reason(const QString &path, ImageLoader::Failure failure)
{
    switch (failure) {
    case ImageLoader::Failure::None:
        // Leaves the switch for the size message at the end.
        break;
    case ImageLoader::Failure::Missing:
        return tr("文件不存在");
    case ImageLoader::Failure::LinkLoop:
        return tr("链接循环指向自身");
    case ImageLoader::Failure::NotRegularFile:
        return tr("不是普通文件");
    case ImageLoader::Failure::AccessDenied:
        return tr("没有读取权限");
    case ImageLoader::Failure::Unsupported:
        // A PDF is the one file people expect to open here; say so rather than call it
        // an unknown format.
        if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return tr("不支持PDF文件");
        return tr("不支持的图片格式");
    case ImageLoader::Failure::Damaged:
        return tr("文件已损坏");
    case ImageLoader::Failure::TooLarge:
        return tr("图片太大");
    }
    return tr("图片太小，宽和高都须超过10像素");
}
