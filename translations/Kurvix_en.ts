<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
        <translation>Set the plot parameters</translation>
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
        <translation>Refinement level n: the X range is divided into 10^n parts</translation>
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
</context>
</TS>
