#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fitcore/workers.h"

class TestWorkers : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { fitcore::workers::setThreadLimit(0); }

    void limit()
    {
        QVERIFY(fitcore::workers::threadLimit() >= 1);
        QVERIFY(fitcore::workers::threadLimit() <= 8);
        fitcore::workers::setThreadLimit(3);
        QCOMPARE(fitcore::workers::threadLimit(), 3u);
        fitcore::workers::setThreadLimit(0);
        QVERIFY(fitcore::workers::threadLimit() >= 1);
    }

    // Every piece runs exactly once, for any number of threads, also when
    // there are fewer pieces than threads and when there are none.
    void everyPieceOnce_data()
    {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<int>("pieces");
        for (unsigned threads : {1u, 2u, 3u, 8u})
            for (int pieces : {0, 1, 2, 5, 1000})
                QTest::addRow("%u threads, %d pieces", threads, pieces) << threads << pieces;
    }
    void everyPieceOnce()
    {
        QFETCH(unsigned, threads);
        QFETCH(int, pieces);
        fitcore::workers::setThreadLimit(threads);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> calls(static_cast<std::size_t>(pieces));
            fitcore::workers::forEach(calls.size(), [&](std::size_t i) { calls[i].fetch_add(1); });
            for (const auto &c : calls)
                QCOMPARE(c.load(), 1);
        }
    }

    // The first failure reaches the caller once every piece has ended; the
    // pool works on afterwards.
    void failureReachesCaller()
    {
        fitcore::workers::setThreadLimit(4);
        std::atomic<int> done{0};
        try {
            fitcore::workers::forEach(200, [&](std::size_t i) {
                if (i == 17)
                    throw std::runtime_error("piece 17");
                done.fetch_add(1);
            });
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString(e.what()), QString("piece 17"));
        }
        QCOMPARE(done.load(), 199);
        std::atomic<int> again{0};
        fitcore::workers::forEach(50, [&](std::size_t) { again.fetch_add(1); });
        QCOMPARE(again.load(), 50);
    }

    // Calls from several threads at once, and from inside a piece, all finish:
    // whoever finds the pool busy does its pieces alone.
    void concurrentAndNestedCalls()
    {
        fitcore::workers::setThreadLimit(4);
        std::atomic<long> total{0};
        std::vector<std::thread> callers;
        for (int t = 0; t < 4; ++t)
            callers.emplace_back([&] {
                for (int round = 0; round < 50; ++round)
                    fitcore::workers::forEach(10, [&](std::size_t) {
                        fitcore::workers::forEach(3, [&](std::size_t) { total.fetch_add(1); });
                    });
            });
        for (auto &c : callers)
            c.join();
        QCOMPARE(total.load(), 4L * 50 * 10 * 3);
    }
};

QTEST_APPLESS_MAIN(TestWorkers)
#include "test_workers.moc"
