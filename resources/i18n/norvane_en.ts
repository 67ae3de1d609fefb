<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>main</source>
        <translation>main</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>打开需要处理的长图片文件</source>
        <translation>Open an image file</translation>
    </message>
    <message>
        <source>导出到PDF文件</source>
        <translation>Save paginated images to a PDF file</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>输出到打印机</source>
        <translation>Print paginated images</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>关闭窗口退出应用程序</source>
        <translation>Exit the application</translation>
    </message>
    <message>
        <source>双排</source>
        <translation>Switch layout</translation>
    </message>
    <message>
        <source>页面单/双排输出切换</source>
        <translation>Switch layout between single page and double columns</translation>
    </message>
    <message>
        <source>页码</source>
        <translation>Page number</translation>
    </message>
    <message>
        <source>页码显示输出切换</source>
        <translation>Turn on/off of page number display</translation>
    </message>
    <message>
        <source>减少边距</source>
        <translation>Decrease margins</translation>
    </message>
    <message>
        <source>放大图片减少打印边距</source>
        <translation>Enlarge image to decrease print margins</translation>
    </message>
    <message>
        <source>增加边距</source>
        <translation>Increase margins</translation>
    </message>
    <message>
        <source>缩小图片增加打印边距</source>
        <translation>Reduce image size to increase print margins</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>放大画布显示更多细节</source>
        <translation>Zoom in the canvas to show more details</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>缩小画布显示更多图片</source>
        <translation>Zoom out the canvas to show more images</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Ctrl+P</source>
        <translation>Ctrl+P</translation>
    </message>
    <message>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>打开图像或PDF文件</source>
        <translation>open an image or pdf file</translation>
    </message>
    <message>
        <source>文件(*.pdf *.jpg *.png *.jpeg)</source>
        <translation>files(*.pdf *.jpg *.png *.jpeg)</translation>
    </message>
    <message>
        <source>不支持的图片格式或文件已损坏</source>
        <translation>Unsupported image format or corrupted file</translation>
    </message>
    <message>
        <source>导出到PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>PDF文件(*.pdf)</source>
        <translation>pdf file(*.pdf)</translation>
    </message>
    <message>
        <source>处理结果已输出至文件</source>
        <translation>Save to PDF file succeeded</translation>
    </message>
    <message>
        <source>导出PDF失败: %1</source>
        <translation>Export to PDF failed: %1</translation>
    </message>
    <message>
        <source>目标不是普通文件（设备、管道或套接字）</source>
        <translation>The target is not a regular file (a device, FIFO or socket)</translation>
    </message>
    <message>
        <source>已有同名文件夹</source>
        <translation>A folder of that name is in the way</translation>
    </message>
    <message>
        <source>目标是指向不存在文件的链接: %1</source>
        <translation>The target is a link to a file that does not exist: %1</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>无法在该文件夹中创建文件: %1</source>
        <translation>No file can be made in that folder: %1</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>写入失败: %1</source>
        <translation>The file could not be written: %1</translation>
    </message>
    <message>
        <source>无法开始打印</source>
        <translation>Printing could not be started</translation>
    </message>
    <message>
        <source>正在导出PDF…</source>
        <translation>Exporting to PDF…</translation>
    </message>
    <message>
        <source>正在打印…</source>
        <translation>Printing…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>智能分页</source>
        <translation>Smart page breaks</translation>
    </message>
    <message>
        <source>在深色背景、彩色气泡和浅色画面中也把分页放在空隙处</source>
        <translation>Place breaks in gaps on dark backgrounds, coloured bubbles and light artwork too</translation>
    </message>
    <message>
        <source>可搜索文字</source>
        <translation>Searchable text (OCR)</translation>
    </message>
    <message>
        <source>在PDF中加入可搜索、可复制的文字层</source>
        <translation>Add a searchable, selectable text layer to the PDF</translation>
    </message>
    <message>
        <source>文字识别缺少语言数据：%1。请安装软件包 %2。

是否导出不含可搜索文字的PDF？</source>
        <translation>The text recognition data for %1 is not installed. Please install the package %2.

Export the PDF without searchable text?</translation>
    </message>
    <message>
        <source>未导出：缺少文字识别的语言数据</source>
        <translation>Not exported: the text recognition data is missing</translation>
    </message>
    <message>
        <source>数据超过安装包大小 %1</source>
        <translation>More data than the installer&apos;s size of %1</translation>
    </message>
    <message>
        <source>服务器 %1 秒没有发送数据</source>
        <translation>The server sent nothing for %1 s</translation>
    </message>
    <message>
        <source>服务器返回 %1 %2</source>
        <translation>The server answered %1 %2</translation>
    </message>
</context>
</TS>
