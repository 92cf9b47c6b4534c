// Guards the files given to the program: one arriving while another's box is open opened over it, out of turn, or not at all; a batch told taken for a file that did not join the list.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "app/shell/HandedFiles.h"

namespace {

TEST(HandedFiles, FilesArrivingDuringABoxWaitTheirTurn)
{
    QStringList opened;
    int depth = 0, deepest = 0;
    CHandedFiles* queue = nullptr;
    CHandedFiles handed([&](const QString& path) -> bool {
        deepest = std::max(deepest, ++depth);
        opened << path;
        if (path == "/a.plt") {
            // A box: its event loop runs while a second start hands more over.
            QEventLoop box;
            QTimer::singleShot(0, &box, [&] { queue->Add({"/c.plt", "/d.orlattask"}); });
            QTimer::singleShot(20, &box, &QEventLoop::quit);
            box.exec();
        }
        --depth;
        return true;
    });
    queue = &handed;
    handed.Add({"/a.plt", "/b.dxf"});
    EXPECT_TRUE(opened.isEmpty());  // from the event loop, not inside Add
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 4; }));
    EXPECT_EQ(opened, (QStringList{"/a.plt", "/b.dxf", "/c.plt", "/d.orlattask"}));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(handed.Waiting(), 0);
}

// Each batch learns which of its files joined the list and which did not;
// one whose asker has gone opens no more; batches left at the close are
// told they were not opened.
TEST(HandedFiles, EachBatchLearnsWhatWasTakenAndWhatNot)
{
    namespace ir = instancerequest;
    QStringList opened;
    bool askerThere = true;
    auto handed = std::make_unique<CHandedFiles>([&](const QString& path) {
        opened << path;
        if (path == "/gone.plt") askerThere = false;
        return !path.contains("bad");
    });
    struct Told {
        QStringList taken;
        QList<ir::NotTaken> notTaken;
        int times = 0;
    } first, second, third;
    auto to = [](Told& t) {
        return [&t](const QStringList& taken, const QList<ir::NotTaken>& notTaken) {
            t.taken = taken;
            t.notTaken = notTaken;
            ++t.times;
        };
    };
    handed->Add({"/a.plt", "/bad.plt", "/t.orlattask"}, to(first));
    handed->Add({"/gone.plt", "/never.plt"}, to(second), [&] { return askerThere; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.times == 1; }));
    EXPECT_EQ(first.taken, (QStringList{"/a.plt", "/t.orlattask"}));
    EXPECT_EQ(first.notTaken, (QList<ir::NotTaken>{{"/bad.plt", ir::Reason::Unopened}}));
    EXPECT_EQ(second.taken, QStringList{"/gone.plt"});
    EXPECT_EQ(opened, (QStringList{"/a.plt", "/bad.plt", "/t.orlattask", "/gone.plt"}));

    handed->Add({"/late.plt"}, to(third));
    handed.reset();
    EXPECT_EQ(third.times, 1);
    EXPECT_EQ(third.notTaken, (QList<ir::NotTaken>{{"/late.plt", ir::Reason::Closing}}));
    EXPECT_EQ(first.times, 1);
}

}  // namespace
