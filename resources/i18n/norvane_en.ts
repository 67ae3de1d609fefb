<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>main</source>
        <translation>main</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>&amp;Open</translation>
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
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>输出到打印机</source>
        <translation>Print paginated images</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>关闭窗口退出应用程序</source>
        <translation>Exit the application</translation>
    </message>
    <message>
        <source>双排</source>
        <translation>Switch &amp;layout</translation>
    </message>
    <message>
        <source>页面单/双排输出切换</source>
        <translation>Switch layout between single page and double columns</translation>
    </message>
    <message>
        <source>页码</source>
        <translation>Page &amp;number</translation>
    </message>
    <message>
        <source>页码显示输出切换</source>
        <translation>Turn on/off of page number display</translation>
    </message>
    <message>
        <source>减少边距</source>
        <translation>&amp;Decrease margins</translation>
    </message>
    <message>
        <source>放大图片减少打印边距</source>
        <translation>Enlarge image to decrease print margins</translation>
    </message>
    <message>
        <source>增加边距</source>
        <translation>&amp;Increase margins</translation>
    </message>
    <message>
        <source>缩小图片增加打印边距</source>
        <translation>Reduce image size to increase print margins</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>&amp;Zoom in</translation>
    </message>
    <message>
        <source>放大画布显示更多细节</source>
        <translation>Zoom in the canvas to show more details</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom &amp;out</translation>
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
        <source>导出到PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>PDF文件(*.pdf)</source>
        <translation>pdf file(*.pdf)</translation>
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
        <translation>&amp;Smart page breaks</translation>
    </message>
    <message>
        <source>在深色背景、彩色气泡和浅色画面中也把分页放在空隙处</source>
        <translation>Place breaks in gaps on dark backgrounds, coloured bubbles and light artwork too</translation>
    </message>
    <message>
        <source>去除重复部分</source>
        <translation>Remove repeated parts</translation>
    </message>
    <message>
        <source>拼接多张截图时，相邻截图重复的内容和固定的标题栏、输入栏只保留一次</source>
        <translation>When joining screenshots, keep the content repeated between neighbours and the fixed title and input bars once</translation>
    </message>
    <message>
        <source>已去除 %1 处重复，共 %2 行</source>
        <translation>Removed %1 repeated parts, %2 rows</translation>
    </message>
    <message>
        <source>未发现重复部分，%1 张图片整张拼接</source>
        <translation>No repeated parts found; %1 images stacked whole</translation>
    </message>
    <message>
        <source>%1 张图片整张拼接</source>
        <translation>%1 images stacked whole</translation>
    </message>
    <message>
        <source>%1：不支持的图片格式或文件已损坏</source>
        <translation>%1: Unsupported image format or corrupted file</translation>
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
    <message>
        <source>撤销</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>分页线在第 %1 行 · 上页 %2 行 · 下页 %3 行</source>
        <translation>Break at row %1 · page above %2 rows · page below %3 rows</translation>
    </message>
    <message>
        <source>打开或拖入一张长图</source>
        <translation>Open or drop a tall image</translation>
    </message>
    <message>
        <source>澜栩长图阅读器</source>
        <translation>Pagivo</translation>
    </message>
    <message>
        <source>%1 — 澜栩长图阅读器</source>
        <translation>%1 — Pagivo</translation>
    </message>
    <message numerus="yes">
        <source>%n 页 · 边距 %1% · 缩放 %2%</source>
        <translation>
            <numerusform>%n page · margin %1% · zoom %2%</numerusform>
            <numerusform>%n pages · margin %1% · zoom %2%</numerusform>
        </translation>
    </message>
    <message>
        <source>导出为PDF</source>
        <translation>Export as PDF</translation>
    </message>
    <message>
        <source>自动切边</source>
        <translation>Auto trim</translation>
    </message>
    <message>
        <source>去除原图四周空白并重新处理</source>
        <translation>Cut the blank borders off the image and paginate it again</translation>
    </message>
    <message>
        <source>未检测到可裁剪的空白边</source>
        <translation>No blank border to cut off</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>打开图像</source>
        <translation>Open an image</translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.webp *.tif *.tiff *.bmp *.gif)</source>
        <translation>Images (*.png *.jpg *.jpeg *.webp *.tif *.tiff *.bmp *.gif)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>最近打开</source>
        <translation>Open Recent</translation>
    </message>
    <message>
        <source>导出成功：%1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>检查更新中...</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>点击下载最新版本</source>
        <translation>Click to download the latest version</translation>
    </message>
    <message>
        <source>v%1</source>
        <translation>v%1</translation>
    </message>
    <message>
        <source>当前已是最新版本</source>
        <translation>You have the latest version</translation>
    </message>
    <message>
        <source>发现新版本 v%1 可用，点击右侧按钮下载</source>
        <translation>Version v%1 is available: click the button on the right to download it</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>下载地址无效</source>
        <translation>Invalid download address</translation>
    </message>
    <message>
        <source>无法保存文件: %1</source>
        <translation>Cannot save the file: %1</translation>
    </message>
    <message>
        <source>当前版本: %1
服务器版本: %2
点击右侧图标下载更新</source>
        <translation>Current version: %1
Version on the server: %2
Click the icon on the right to download the update</translation>
    </message>
    <message>
        <source>当前版本: %1（已是最新）</source>
        <translation>Current version: %1 (the latest)</translation>
    </message>
    <message>
        <source>纸张</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>A4（210 × 297 毫米）</source>
        <translation>A4 (210 × 297 mm)</translation>
    </message>
    <message>
        <source>Letter（8.5 × 11 英寸）</source>
        <translation>Letter (8.5 × 11 in)</translation>
    </message>
    <message>
        <source>Legal（8.5 × 14 英寸）</source>
        <translation>Legal (8.5 × 14 in)</translation>
    </message>
    <message>
        <source>A3（297 × 420 毫米）</source>
        <translation>A3 (297 × 420 mm)</translation>
    </message>
    <message>
        <source>A5（148 × 210 毫米）</source>
        <translation>A5 (148 × 210 mm)</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Pagivo - 澜栩长图阅读器</source>
        <translation>Pagivo - Long Image Reader</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>智能识别长图片最佳分页点，一键转多页 PDF；支持单/双栏布局、按原图像素输出（1080 像素宽的长图单栏约 160 DPI、双栏约 320 DPI），全部在本地处理，隐私安全。</source>
        <translation>Finds the best page breaks of a long image and turns it into a multi-page PDF in one click: one or two columns per sheet, each page at the image's own pixels (a 1080-pixel-wide image gives about 160 DPI in one column, 320 DPI in two), everything done on your computer, your privacy kept.</translation>
    </message>
    <message>
        <source>主要功能：</source>
        <translation>Main features:</translation>
    </message>
    <message>
        <source>智能分页：避免在文字/对话中间断开</source>
        <translation>Smart breaks: never through a line of text or a speech bubble</translation>
    </message>
    <message>
        <source>双栏布局：一页显示 4 个页面，节省纸张</source>
        <translation>Two columns: four pages on a sheet, saves paper</translation>
    </message>
    <message>
        <source>多格式：PNG/JPG/JPEG/GIF/BMP → PDF</source>
        <translation>Formats: PNG/JPG/JPEG/GIF/BMP → PDF</translation>
    </message>
    <message>
        <source>本地处理：0 服务器上传，保护隐私</source>
        <translation>Local processing: nothing uploaded to a server</translation>
    </message>
    <message>
        <source>在线使用：</source>
        <translation>Online: </translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DownloadUpdateDialog</name>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>Pagivo %1 现已可用！</source>
        <translation>Pagivo %1 is available!</translation>
    </message>
    <message>
        <source>当前版本：%1</source>
        <translation>Current version: %1</translation>
    </message>
    <message>
        <source>计算中...</source>
        <translation>Calculating...</translation>
    </message>
    <message>
        <source>文件大小：%1</source>
        <translation>File size: %1</translation>
    </message>
    <message>
        <source>MD5校验：%1</source>
        <translation>MD5 check: %1</translation>
    </message>
    <message>
        <source>更新内容：</source>
        <translation>What&apos;s new:</translation>
    </message>
    <message>
        <source>准备下载...</source>
        <translation>Ready to download...</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>稍后提醒</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>跳过此版本</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>无校验信息</source>
        <translation>no checksum given</translation>
    </message>
    <message>
        <source>• 性能优化
• 稳定性提升
• 用户体验改进</source>
        <translation>• Faster
• More stable
• Easier to use</translation>
    </message>
    <message>
        <source>安装更新</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>正在下载... %1 / %2</source>
        <translation>Downloading... %1 / %2</translation>
    </message>
    <message>
        <source>下载速度：%1</source>
        <translation>Speed: %1</translation>
    </message>
    <message>
        <source>下载完成，校验通过！</source>
        <translation>Downloaded, checksum verified!</translation>
    </message>
    <message>
        <source>MD5校验：通过 ✓</source>
        <translation>MD5 check: passed ✓</translation>
    </message>
    <message>
        <source>下载完成，但未提供校验信息，无法验证！</source>
        <translation>Downloaded, but no checksum was given to verify it!</translation>
    </message>
    <message>
        <source>MD5校验：无校验信息 ✗</source>
        <translation>MD5 check: no checksum given ✗</translation>
    </message>
    <message>
        <source>下载完成，但校验失败！</source>
        <translation>Downloaded, but the checksum does not match!</translation>
    </message>
    <message>
        <source>MD5校验：失败 ✗</source>
        <translation>MD5 check: failed ✗</translation>
    </message>
    <message>
        <source>文件位置：%1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>未通过校验的文件已删除。</source>
        <translation>The file that failed the check was deleted.</translation>
    </message>
    <message>
        <source>重新下载</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>下载失败：%1</source>
        <translation>Download failed: %1</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>SHA-256校验：%1</source>
        <translation>SHA-256 check: %1</translation>
    </message>
    <message>
        <source>SHA-256校验：通过 ✓</source>
        <translation>SHA-256 check: passed ✓</translation>
    </message>
    <message>
        <source>SHA-256校验：失败 ✗</source>
        <translation>SHA-256 check: failed ✗</translation>
    </message>
</context>
<context>
    <name>RefusalText</name>
    <message>
        <source>%1：无法打开（%2）</source>
        <translation>%1: cannot be opened (%2)</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>链接循环指向自身</source>
        <translation>a loop of symbolic links</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>没有读取权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>不支持PDF文件</source>
        <translation>PDF files are not supported</translation>
    </message>
    <message>
        <source>不支持的图片格式</source>
        <translation>not an image in a format this program reads</translation>
    </message>
    <message>
        <source>文件已损坏</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>图片太大</source>
        <translation>the image is too large</translation>
    </message>
    <message>
        <source>图片太小，宽和高都须超过10像素</source>
        <translation>the image is too small: it must be more than 10 pixels wide and high</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Pagivo 软件更新</source>
        <translation>Pagivo Update</translation>
    </message>
    <message>
        <source>发现新版本 %1</source>
        <translation>New version %1</translation>
    </message>
    <message>
        <source>立即下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>稍后提醒</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>跳过此版本</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>发布日期：</source>
        <translation>Release date: </translation>
    </message>
</context>
</TS>
