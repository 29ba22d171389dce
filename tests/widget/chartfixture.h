#pragma once
// Shared by the chart tests: scripted message boxes and file dialogs, a main
// window with known data and a fitted line, and helpers that answer a modal
// dialog from inside its own event loop.

#include "widget/widget.h"

#include "fitcore/linearfit.h"
#include "mainpanel/mainpanel.h"
#include "sheetgrid/dialogseam.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <QXYSeries>

#include <functional>
#include <memory>
#include <vector>

namespace chartfixture {

// Every message box the code under test asks for, answered without a window.
struct Boxes
{
    QList<dialogseam::MessageRequest> shown;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QList<dialogseam::FileRequest> fileRequests;
    QString fileAnswer;

    void install()
    {
        dialogseam::setMessageHandler([this](QWidget *, const dialogseam::MessageRequest &r) {
            shown.append(r);
            return answer;
        });
        dialogseam::setFileHandler([this](QWidget *, const dialogseam::FileRequest &r) {
            fileRequests.append(r);
            return dialogseam::FileAnswer{fileAnswer, QString()};
        });
    }
    static void uninstall()
    {
        dialogseam::setMessageHandler({});
        dialogseam::setFileHandler({});
    }
    void clear()
    {
        shown.clear();
        fileRequests.clear();
        answer = QMessageBox::Ok;
        fileAnswer.clear();
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &r : shown)
            out << r.text;
        return out;
    }
};

// Runs `act` on the active modal dialog of type T once the event loop of its
// exec() is running; polls the event loop, so no timing is involved. Gives up
// quietly after many empty rounds (the test then fails on its own checks).
template <typename T>
void whenDialogShown(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, rounds = 0]() mutable {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool found = modal && modal->isVisible();
        if (found || ++rounds > 5000) {
            timer->stop();
            timer->deleteLater();
        }
        if (found)
            act(modal);
    });
    timer->start();
}

inline std::shared_ptr<fitcore::LinearFit> fittedLine(std::vector<double> x, std::vector<double> y, int degree = 1)
{
    auto fit = std::make_shared<fitcore::LinearFit>(std::move(x), std::move(y), degree);
    fit->fit();
    return fit;
}

inline QList<QPointF> points(const QAbstractSeries *series)
{
    const auto *xy = qobject_cast<const QXYSeries *>(series);
    return xy ? xy->points() : QList<QPointF>{};
}

inline QList<QAbstractSeries *> seriesOf(const Widget &w)
{
    return w.chart->series();
}

// Puts the window in a known state: the form's start values, data lists and
// no boxes recorded.
inline void setData(Widget &w, std::vector<double> x, std::vector<double> y)
{
    w.xList = std::move(x);
    w.yList = std::move(y);
}

} // namespace chartfixture
