<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CleverTableWidget</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>居中对齐</source>
        <translation>Align center</translation>
    </message>
    <message>
        <source>高亮</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>取消高亮</source>
        <translation>Remove highlight</translation>
    </message>
    <message>
        <source>加粗</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>取消加粗</source>
        <translation>Remove bold</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>左移</source>
        <translation>Move left</translation>
    </message>
    <message>
        <source>右移</source>
        <translation>Move right</translation>
    </message>
    <message>
        <source>列升序</source>
        <translation>Sort column ascending</translation>
    </message>
    <message>
        <source>列降序</source>
        <translation>Sort column descending</translation>
    </message>
    <message>
        <source>列逆序</source>
        <translation>Reverse column</translation>
    </message>
    <message>
        <source>粘贴替换列</source>
        <translation>Paste to replace column</translation>
    </message>
    <message>
        <source>上浮数字</source>
        <translation>Float numbers up</translation>
    </message>
    <message>
        <source>设置数字格式</source>
        <translation>Number format</translation>
    </message>
    <message>
        <source>拓展公式</source>
        <translation>Fill formula</translation>
    </message>
    <message>
        <source>列表转置</source>
        <translation>Transpose table</translation>
    </message>
    <message>
        <source>加载文件失败

%s</source>
        <translation>Loading the file failed

%s</translation>
    </message>
    <message>
        <source>加载错误</source>
        <translation>Load error</translation>
    </message>
    <message>
        <source>保存文件时出现错误

%s</source>
        <translation>An error occurred while saving the file

%s</translation>
    </message>
    <message>
        <source>保存错误</source>
        <translation>Save error</translation>
    </message>
    <message>
        <source>设置列标题</source>
        <translation>Set column title</translation>
    </message>
    <message>
        <source>请输入第%s列标题</source>
        <translation>Enter the title of column %s</translation>
    </message>
    <message>
        <source>设置行标题</source>
        <translation>Set row title</translation>
    </message>
    <message>
        <source>请输入第%s行标题</source>
        <translation>Enter the title of row %s</translation>
    </message>
    <message>
        <source>选择工作表</source>
        <translation>Choose Worksheet</translation>
    </message>
    <message>
        <source>请选择要加载的工作表:</source>
        <translation>Please choose the worksheet to load:</translation>
    </message>
    <message>
        <source>CSV文件没有内容</source>
        <translation>The CSV file has no content</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>文件已保存至：</source>
        <translation>File saved to: </translation>
    </message>
    <message>
        <source>Excel文件没有内容</source>
        <translation>The Excel file has no content</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>只能选择一列进行粘贴替换操作</source>
        <translation>Select cells of exactly one column to paste-replace it</translation>
    </message>
    <message>
        <source>粘贴数据中不包含有效数字字符</source>
        <translation>The pasted text contains no numbers</translation>
    </message>
    <message>
        <source>粘贴的数字太多：表格最多 1048576 行、10000000 个单元格</source>
        <translation>Too many numbers to paste: a table holds at most 1048576 rows and 10000000 cells</translation>
    </message>
    <message>
        <source>已到达顶部，无法向上移动</source>
        <translation>Already at the top, cannot move up</translation>
    </message>
    <message>
        <source>已到达最左侧，无法向左移动</source>
        <translation>Already at the left edge, cannot move left</translation>
    </message>
    <message>
        <source>对齐方式</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>插入</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>移动单元格</source>
        <translation>Move cells</translation>
    </message>
    <message>
        <source>表格将超出大小上限（%1 行、%2 列、%3 个单元格），操作已取消</source>
        <translation>The table would exceed its size limit (%1 rows, %2 columns, %3 cells); nothing was changed</translation>
    </message>
    <message>
        <source>表格为空，无法进行转置操作</source>
        <translation>The table is empty and cannot be transposed</translation>
    </message>
    <message>
        <source>单元格文本超出长度上限（%1 个字符），操作已取消</source>
        <translation>A cell text would exceed the length limit (%1 characters); the operation was cancelled</translation>
    </message>
    <message>
        <source>操作错误</source>
        <translation>Operation Error</translation>
    </message>
    <message>
        <source>操作未能完成

%s</source>
        <translation>The operation could not be completed

%s</translation>
    </message>
    <message>
        <source>单元格最多容纳 %1 个字符，多余的输入未被接受</source>
        <translation>A cell holds at most %1 characters; input beyond that was not accepted</translation>
    </message>
</context>
<context>
    <name>DeleteInsertDialog</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>插入</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>右侧单元格左移(L)</source>
        <translation>Shift cells left (L)</translation>
    </message>
    <message>
        <source>下方单元格上移(U)</source>
        <translation>Shift cells up (U)</translation>
    </message>
    <message>
        <source>整行(R)</source>
        <translation>Entire row (R)</translation>
    </message>
    <message>
        <source>整列(C)</source>
        <translation>Entire column (C)</translation>
    </message>
    <message>
        <source>活动单元格右移(R)</source>
        <translation>Shift cells right (R)</translation>
    </message>
    <message>
        <source>活动单元格下移(D)</source>
        <translation>Shift cells down (D)</translation>
    </message>
</context>
<context>
    <name>FormatDialog</name>
    <message>
        <source>设置数字格式</source>
        <translation>Number Format</translation>
    </message>
    <message>
        <source>小数点位数:</source>
        <translation>Decimals:</translation>
    </message>
    <message>
        <source>使用科学计数法</source>
        <translation>Use scientific notation</translation>
    </message>
    <message>
        <source>清除格式</source>
        <translation>Clear Format</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FormulaExpander</name>
    <message>
        <source>应用拓展公式</source>
        <translation>Fill Formula</translation>
    </message>
    <message>
        <source>基准单元格:</source>
        <translation>Base cell:</translation>
    </message>
    <message>
        <source>基准公式:</source>
        <translation>Base formula:</translation>
    </message>
    <message>
        <source>范围:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TestUsingSheetGrid</name>
    <message>
        <source>Test Using CleverTableWidget</source>
        <translation>Test Using CleverTableWidget</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>Widget</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>根据散点数据拟合函数曲线</source>
        <translation>Fit a function curve to scatter data</translation>
    </message>
    <message>
        <source>更改界面主题风格</source>
        <translation>Change the look of the interface</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>关于本软件...</source>
        <translation>About this software...</translation>
    </message>
    <message>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>从文件加载数据</source>
        <translation>Load data from a file</translation>
    </message>
    <message>
        <source>加载</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>保存数据到文件</source>
        <translation>Save the data to a file</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>刷新表格并初始化X轴和Y轴数据</source>
        <translation>Refresh the table and reset the X and Y data</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>X轴数据(列)</source>
        <translation>X data (column)</translation>
    </message>
    <message>
        <source>选择作为X轴数据输入的列</source>
        <translation>Choose the column that holds the X data</translation>
    </message>
    <message>
        <source>Y轴数据(列)</source>
        <translation>Y data (column)</translation>
    </message>
    <message>
        <source>选择作为Y轴数据输入的列</source>
        <translation>Choose the column that holds the Y data</translation>
    </message>
    <message>
        <source>输入单元格坐标</source>
        <translation>Coordinates of the input cell</translation>
    </message>
    <message>
        <source>输入框</source>
        <translation>Input box</translation>
    </message>
    <message>
        <source>展开输入框</source>
        <translation>Expand the input box</translation>
    </message>
    <message>
        <source>展开</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>绘图</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>X轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>显示轴标题</source>
        <translation>Show axis title</translation>
    </message>
    <message>
        <source>输入X轴标题</source>
        <translation>Enter the X-axis title</translation>
    </message>
    <message>
        <source>小数位数</source>
        <translation>Decimals</translation>
    </message>
    <message>
        <source>X轴数据及绘图坐标数字显示的小数位数</source>
        <translation>Decimal places shown for the X data and the plot coordinates</translation>
    </message>
    <message>
        <source>X轴数据及绘图坐标是否采用科学计数法</source>
        <translation>Whether the X data and the plot coordinates use scientific notation</translation>
    </message>
    <message>
        <source>科学记数法</source>
        <translation>Scientific notation</translation>
    </message>
    <message>
        <source>Y轴</source>
        <translation>Y axis</translation>
    </message>
    <message>
        <source>输入Y轴标题</source>
        <translation>Enter the Y-axis title</translation>
    </message>
    <message>
        <source>Y轴数据及绘图坐标数字显示的小数位数</source>
        <translation>Decimal places shown for the Y data and the plot coordinates</translation>
    </message>
    <message>
        <source>Y轴数据及绘图坐标是否采用科学计数法</source>
        <translation>Whether the Y data and the plot coordinates use scientific notation</translation>
    </message>
    <message>
        <source>是否在绘图中显示标题</source>
        <translation>Whether the plot shows a title</translation>
    </message>
    <message>
        <source>显示图表标题</source>
        <translation>Show chart title</translation>
    </message>
    <message>
        <source>输入图表标题</source>
        <translation>Enter the chart title</translation>
    </message>
    <message>
        <source>是否显示图例标签</source>
        <translation>Whether the legend labels are shown</translation>
    </message>
    <message>
        <source>显示图例</source>
        <translation>Show legend</translation>
    </message>
    <message>
        <source>刷新绘图显示</source>
        <translation>Refresh the plot</translation>
    </message>
    <message>
        <source>设置绘图参数</source>
        <translation>Set Plot Parameters</translation>
    </message>
    <message>
        <source>设置绘图</source>
        <translation>Plot settings</translation>
    </message>
    <message>
        <source>设置绘图区域大小</source>
        <translation>Set the size of the plot area</translation>
    </message>
    <message>
        <source>设置大小</source>
        <translation>Set size</translation>
    </message>
    <message>
        <source>自适应绘图区域大小</source>
        <translation>Fit the plot to the available area</translation>
    </message>
    <message>
        <source>自适应大小</source>
        <translation>Fit size</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save the picture</translation>
    </message>
    <message>
        <source>复制图片到剪贴板</source>
        <translation>Copy the picture to the clipboard</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>选择拟合的函数类型</source>
        <translation>Choose the type of function to fit</translation>
    </message>
    <message>
        <source>多项式</source>
        <translation>Polynomial</translation>
    </message>
    <message>
        <source>指数</source>
        <translation>Exponential</translation>
    </message>
    <message>
        <source>对数</source>
        <translation>Logarithmic</translation>
    </message>
    <message>
        <source>乘幂</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>自定义表达式，支持简单函数</source>
        <translation>Custom expression; simple functions are supported</translation>
    </message>
    <message>
        <source>多项式次数</source>
        <translation>Polynomial degree</translation>
    </message>
    <message>
        <source>输入多项式函数的次数，最小次数为1</source>
        <translation>Enter the degree of the polynomial, at least 1</translation>
    </message>
    <message>
        <source>设置截距</source>
        <translation>Set intercept</translation>
    </message>
    <message>
        <source>输入截距数值</source>
        <translation>Enter the value of the intercept</translation>
    </message>
    <message>
        <source>X点</source>
        <translation>X value</translation>
    </message>
    <message>
        <source>给定X值</source>
        <translation>Given X value</translation>
    </message>
    <message>
        <source>根据给定的X值计算Y值</source>
        <translation>Calculate Y at the given X</translation>
    </message>
    <message>
        <source>计算Y值</source>
        <translation>Calculate Y</translation>
    </message>
    <message>
        <source>根据给定的X值计算Y值结果</source>
        <translation>Y calculated at the given X</translation>
    </message>
    <message>
        <source>输出系数的小数位数</source>
        <translation>Decimal places of the coefficients</translation>
    </message>
    <message>
        <source>输出系数是否采用科学计数法</source>
        <translation>Whether the coefficients use scientific notation</translation>
    </message>
    <message>
        <source>根据输入散点数据计算拟合曲线的系数</source>
        <translation>Calculate the coefficients of the fitted curve from the scatter data</translation>
    </message>
    <message>
        <source>计算系数</source>
        <translation>Calculate coefficients</translation>
    </message>
    <message>
        <source>是否对拟合曲线进行细化</source>
        <translation>Whether the fitted curve is refined</translation>
    </message>
    <message>
        <source>曲线细化</source>
        <translation>Refine curve</translation>
    </message>
    <message>
        <source>细化等级n，原X轴范围按10^n分割</source>
        <translation type="vanished">Refinement level n: the X range is divided into 10^n parts</translation>
    </message>
    <message>
        <source>更新绘图显示并添加拟合的函数曲线</source>
        <translation>Update the plot and add the fitted function curve</translation>
    </message>
    <message>
        <source>更新曲线</source>
        <translation>Update curve</translation>
    </message>
    <message>
        <source>Y点</source>
        <translation>Y value</translation>
    </message>
    <message>
        <source>给定Y值</source>
        <translation>Given Y value</translation>
    </message>
    <message>
        <source>根据给定的Y值计算X值</source>
        <translation>Calculate X at the given Y</translation>
    </message>
    <message>
        <source>计算X值</source>
        <translation>Calculate X</translation>
    </message>
    <message>
        <source>根据给定的Y值计算X值结果</source>
        <translation>X calculated at the given Y</translation>
    </message>
    <message>
        <source>绘图失败</source>
        <translation>Plot failed</translation>
    </message>
    <message>
        <source>图表操作失败：</source>
        <translation>The chart operation failed: </translation>
    </message>
    <message>
        <source>输入错误</source>
        <translation>Input error</translation>
    </message>
    <message>
        <source>请先输入X轴和Y轴数据</source>
        <translation>Please enter the X and Y data first</translation>
    </message>
    <message>
        <source>X轴和Y轴数据长度不一致</source>
        <translation>The X and Y data differ in length</translation>
    </message>
    <message>
        <source>图表标题不能为空</source>
        <translation>The chart title must not be empty</translation>
    </message>
    <message>
        <source>请先进行拟合</source>
        <translation>Please run a fit first</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>细化等级最高为 6（1000000 个点），请降低细化等级。</source>
        <translation>The refinement level can be at most 6 (1000000 points); please choose a lower level.</translation>
    </message>
    <message>
        <source>细化等级太小可能导致进程假死！</source>
        <translation type="vanished">A high refinement level may make the program unresponsive!</translation>
    </message>
    <message>
        <source>无法计算拟合曲线：</source>
        <translation>Cannot compute the fitted curve: </translation>
    </message>
    <message>
        <source>保存绘图</source>
        <translation>Save Plot</translation>
    </message>
    <message>
        <source>SVG Files (*.svg);;PNG Files (*.png);;All Files (*)</source>
        <translation>SVG Files (*.svg);;PNG Files (*.png);;All Files (*)</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>不支持的文件格式</source>
        <translation>Unsupported file format</translation>
    </message>
    <message>
        <source>无法写入文件 %s：</source>
        <translation>Cannot write the file %s: </translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>图表已保存为 </source>
        <translation>The chart has been saved as </translation>
    </message>
    <message>
        <source>选择图片格式</source>
        <translation>Choose Image Format</translation>
    </message>
    <message>
        <source>位图格式</source>
        <translation>Bitmap</translation>
    </message>
    <message>
        <source>矢量格式(SVG)</source>
        <translation>Vector (SVG)</translation>
    </message>
    <message>
        <source>设置绘图大小</source>
        <translation>Set Plot Size</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>高度:</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose Colour</translation>
    </message>
    <message>
        <source>实线</source>
        <translation>Solid line</translation>
    </message>
    <message>
        <source>虚线</source>
        <translation>Dashed line</translation>
    </message>
    <message>
        <source>点线</source>
        <translation>Dotted line</translation>
    </message>
    <message>
        <source>点划线</source>
        <translation>Dash-dot line</translation>
    </message>
    <message>
        <source>双点划线</source>
        <translation>Dash-dot-dot line</translation>
    </message>
    <message>
        <source>数据曲线标签:</source>
        <translation>Data series label:</translation>
    </message>
    <message>
        <source>数据曲线颜色:</source>
        <translation>Data series colour:</translation>
    </message>
    <message>
        <source>数据曲线尺寸:</source>
        <translation>Data series width:</translation>
    </message>
    <message>
        <source>数据曲线线型:</source>
        <translation>Data series line style:</translation>
    </message>
    <message>
        <source>拟合曲线标签:</source>
        <translation>Fitted curve label:</translation>
    </message>
    <message>
        <source>拟合曲线颜色:</source>
        <translation>Fitted curve colour:</translation>
    </message>
    <message>
        <source>拟合曲线尺寸:</source>
        <translation>Fitted curve width:</translation>
    </message>
    <message>
        <source>拟合曲线线型:</source>
        <translation>Fitted curve line style:</translation>
    </message>
    <message>
        <source>选择绘图数据颜色</source>
        <translation>Choose Data Colour</translation>
    </message>
    <message>
        <source>选择拟合曲线颜色</source>
        <translation>Choose Fitted Curve Colour</translation>
    </message>
    <message>
        <source>拟合函数曲线</source>
        <translation>Curve Fitting</translation>
    </message>
    <message>
        <source>Data Series</source>
        <translation>Data Series</translation>
    </message>
    <message>
        <source>Fitted Curve</source>
        <translation>Fitted Curve</translation>
    </message>
    <message>
        <source>关于本程序</source>
        <translation>About This Program</translation>
    </message>
    <message>
        <source>...声明...
</source>
        <translation>...Statement...
</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Qt版本信息</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>Qt版本: </source>
        <translation>Qt version: </translation>
    </message>
    <message>
        <source>选择主题风格</source>
        <translation>Choose Theme</translation>
    </message>
    <message>
        <source>选择主题:</source>
        <translation>Choose a style:</translation>
    </message>
    <message>
        <source>选择颜色:</source>
        <translation>Choose colours:</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)</source>
        <translation>CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Load Failed</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>截距必须输入数字</source>
        <translation>The intercept must be a number</translation>
    </message>
    <message>
        <source>自变量必须大于0</source>
        <translation>The independent variable must be greater than 0</translation>
    </message>
    <message>
        <source>因变量必须大于0</source>
        <translation>The dependent variable must be greater than 0</translation>
    </message>
    <message>
        <source>截距必须大于0</source>
        <translation>The intercept must be greater than 0</translation>
    </message>
    <message>
        <source>请先输入自定义函数</source>
        <translation>Please enter a custom function first</translation>
    </message>
    <message>
        <source>请输入有效的数字</source>
        <translation>Please enter a valid number</translation>
    </message>
    <message>
        <source>解不存在</source>
        <translation>No solution exists</translation>
    </message>
    <message>
        <source>初始化错误</source>
        <translation>Setup error</translation>
    </message>
    <message>
        <source>初始化失败，请检查输入数据

%s</source>
        <translation>Setup failed, please check the input data

%s</translation>
    </message>
    <message>
        <source>拟合错误</source>
        <translation>Fit error</translation>
    </message>
    <message>
        <source>拟合失败，请检查输入数据

%s</source>
        <translation>Fit failed, please check the input data

%s</translation>
    </message>
    <message>
        <source>折叠</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>折叠输入框</source>
        <translation>Collapse the input box</translation>
    </message>
    <message>
        <source>第{}列 : {}</source>
        <translation>Column {} : {}</translation>
    </message>
    <message>
        <source>操作错误</source>
        <translation>Operation Error</translation>
    </message>
    <message>
        <source>选择的行无效</source>
        <translation>The selected rows are not valid</translation>
    </message>
    <message>
        <source>选择的列无效</source>
        <translation>The selected columns are not valid</translation>
    </message>
    <message>
        <source>操作未能完成

%s</source>
        <translation type="vanished">The operation could not be completed

%s</translation>
    </message>
    <message>
        <source>单元格最多容纳 %1 个字符，多余的输入未被接受</source>
        <translation type="vanished">A cell holds at most %1 characters; input beyond that was not accepted</translation>
    </message>
    <message>
        <source>细化等级n：曲线经过10^n个均匀分布的点绘制（点数多于数据点数时）</source>
        <translation>Refinement level n: the curve is drawn through 10^n evenly spaced points, where they outnumber the data points</translation>
    </message>
    <message>
        <source>细化等级太高可能导致进程假死！</source>
        <translation>A high refinement level may make the program unresponsive!</translation>
    </message>
</context>
</TS>
