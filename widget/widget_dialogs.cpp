// The about box (with Qt's own about box behind it) and the theme dialog.
#include "widget/widget.h"

#include "widget/slotguard.h"

#include "compat/qtcompat.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

void Widget::onAboutBtnClicked()
{
    QMessageBox dialog(this);
    dialog.setWindowTitle(tr("关于本程序"));
    dialog.setInformativeText(tr("...声明...\n"));
    dialog.addButton(tr("关闭"), QMessageBox::AcceptRole);
    // Both buttons end exec(). The reject-role one also opens Qt's about box through
    // onQtBtnClicked, with its failures handled like the window's other commands.
    QPushButton *btn = dialog.addButton(tr("Qt版本信息"), QMessageBox::RejectRole);
    connect(btn, &QPushButton::clicked, this,
            [this] { runCommandGuarded(this, "onQtBtnClicked", [this] { onQtBtnClicked(); }); });
    dialog.exec();
}

void Widget::onQtBtnClicked()
{
    // QT_VERSION_STR is the version of the headers this program was built against, not the version
    // of the Qt library loaded at run time.
    const QString version = QStringLiteral(QT_VERSION_STR);
    qDebug().noquote() << QStringLiteral("Qt version: ") + version;
    QMessageBox::aboutQt(this, tr("Qt版本: ") + version);
}

void Widget::onThemeBtnClicked()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("选择主题风格"));
    dialog.setMinimumSize(300, 150);

    auto *layout = new QVBoxLayout(&dialog);
    auto *theme_label = new QLabel(tr("选择主题:"), &dialog);
    auto *theme_list = new QListWidget(&dialog);
    // Lists the styles available on this platform. Row 0 is preselected, so OK applies a style
    // even without a click.
    theme_list->addItems(QStyleFactory::keys());
    theme_list->setCurrentRow(0);
    auto *color_label = new QLabel(tr("选择颜色:"), &dialog);
    auto *color_combo = new QComboBox(&dialog);
    color_combo->addItems({QStringLiteral("Light"), QStringLiteral("Dark")});
    auto *ok_button = new QPushButton(tr("确定"), &dialog);
    connect(ok_button, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(theme_label);
    layout->addWidget(theme_list);
    layout->addWidget(color_label);
    layout->addWidget(color_combo);
    layout->addWidget(ok_button);

    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto selected = theme_list->selectedItems();
    // With no style listed nothing is selected, and the colour scheme is left unchanged as well.
    if (selected.isEmpty())
        return;
    QApplication::setStyle(selected.first()->text());

    const QString color = color_combo->currentText();
    // Only the two entries of the combo set a scheme, through qtcompat.
    if (color == QLatin1String("Light"))
        qtcompat::setColorScheme(qtcompat::ColorScheme::Light);
    else if (color == QLatin1String("Dark"))
        qtcompat::setColorScheme(qtcompat::ColorScheme::Dark);
}
