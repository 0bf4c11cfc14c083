// The main window's backing store made before its show and mapped by a thread beside the GUI thread:
// the pages are resident once the thread is through, the first paint draws into that same store,
// a window resized or destroyed before the thread began leaves everything as it is (memory given to
// something else meanwhile keeps its bytes), a window that has no size or is no window gets nothing
// made, and the thread runs off its maker's processor.
#include "Application/BackingStorePrefault.h"

#include "support/Processors.h"
#include "support/WaitUntil.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <qpa/qplatformbackingstore.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <malloc.h>
#include <memory>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Brenic;

namespace {

// The image the platform keeps for the window, in the screen's pixels.
const QImage* StoreImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    QPaintDevice* device = store && store->handle() ? store->handle()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(device);
}

// How many of the range's pages are in memory, and how many pages it has.
std::pair<size_t, size_t> ResidentPages(const void* begin, size_t length)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> states((length + page - 1) / page);
    if (mincore(const_cast<void*>(begin), length, states.data()) != 0)
        return {0, states.size()};
    size_t resident = 0;
    for (unsigned char s : states)
        resident += s & 1;
    return {resident, states.size()};
}

bool Within(const QImage& image, const App::BackingStorePrefault& prefault)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(prefault.Begin());
    const auto bits = reinterpret_cast<std::uintptr_t>(image.constBits());
    return bits >= begin && bits + static_cast<size_t>(image.sizeInBytes()) <= begin + prefault.Length();
}

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

std::unique_ptr<QWidget> WindowOfLabels(const QSize& size)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    for (int i = 0; i < 10; ++i)
        layout->addWidget(new QLabel(QString("label %1").arg(i)));
    window->resize(size);
    return window;
}

TEST(BackingStorePrefault, TheStoreIsMadeAtTheWindowsSizeAndIsResidentOnceTheThreadIsThrough)
{
    auto window = WindowOfLabels(QSize(1400, 900));
    App::BackingStorePrefault prefault(*window);
    ASSERT_TRUE(prefault.Began());
    prefault.Wait();
    const QImage* image = StoreImage(*window);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(window->size(), window->backingStore()->size());
    EXPECT_EQ(window->size() * window->devicePixelRatioF(), image->size());
    EXPECT_TRUE(Within(*image, prefault));
    const auto pages = ResidentPages(prefault.Begin(), prefault.Length());
    EXPECT_EQ(pages.second, pages.first);
    EXPECT_FALSE(window->isVisible());
}

// Qt sizes the store again at the first paint if it does not fit the window then: the paint must
// find the one made before the show, at the size the window was given before it.
TEST(BackingStorePrefault, TheFirstPaintDrawsIntoTheStoreMadeBeforeTheShow)
{
    enum class Given { Size, Geometry, ShownBefore };
    for (Given given : {Given::Size, Given::Geometry, Given::ShownBefore}) {
        SCOPED_TRACE(static_cast<int>(given));
        auto window = WindowOfLabels(QSize(640, 480));
        if (given == Given::Geometry)
            window->setGeometry(20, 30, 700, 500);
        PaintCounter counter;
        window->installEventFilter(&counter);
        if (given == Given::ShownBefore) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return counter.paints > 0; }, 5000));
            window->hide();
            window->resize(720, 520);
            counter.paints = 0;
        }
        App::BackingStorePrefault prefault(*window);
        ASSERT_TRUE(prefault.Began());
        const void* const madeBits = StoreImage(*window)->constBits();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return counter.paints > 0; }, 5000));
        const QImage* image = StoreImage(*window);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(madeBits, image->constBits());
        EXPECT_TRUE(Within(*image, prefault));
        EXPECT_EQ(window->size(), window->backingStore()->size());
        prefault.Wait();
    }
}

TEST(BackingStorePrefault, AWindowResizedOrDestroyedBeforeTheThreadBeganLeavesEverythingAsItIs)
{
    // Large images get memory of their own, which their release returns to the system at once, so
    // that a destroyed window's range is free to be taken.
    ASSERT_EQ(1, mallopt(M_MMAP_THRESHOLD, 128 * 1024));
    enum class Change { Resized, Destroyed, DestroyedAndMemoryReused };
    for (Change change : {Change::Resized, Change::Destroyed, Change::DestroyedAndMemoryReused}) {
        SCOPED_TRACE(static_cast<int>(change));
        auto window = WindowOfLabels(QSize(1200, 800));
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        App::BackingStorePrefault prefault(*window, [released] { released.wait(); });
        ASSERT_TRUE(prefault.Began());
        void* reused = MAP_FAILED;
        if (change == Change::Resized) {
            window->resize(1500, 950);
            window->backingStore()->resize(window->size());
        } else {
            window.reset();
            if (change == Change::DestroyedAndMemoryReused) {
                // The freed range taken by memory of someone else's, which holds bytes of its own.
                reused = mmap(const_cast<void*>(prefault.Begin()), prefault.Length(), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
                if (reused != MAP_FAILED && reused != prefault.Begin()) {
                    munmap(reused, prefault.Length());
                    reused = MAP_FAILED;
                }
                ASSERT_NE(MAP_FAILED, reused) << "the destroyed window's range was not free";
                std::memset(reused, 0x5a, prefault.Length() / 2);
            }
        }
        release.set_value();
        prefault.Wait();
        if (reused != MAP_FAILED) {
            const auto* bytes = static_cast<const unsigned char*>(reused);
            const size_t half = prefault.Length() / 2;
            size_t changed = 0;
            for (size_t i = 0; i < prefault.Length(); ++i)
                changed += bytes[i] != (i < half ? 0x5a : 0);
            EXPECT_EQ(0u, changed);
            munmap(reused, prefault.Length());
        }
        if (window) {
            PaintCounter counter;
            window->installEventFilter(&counter);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return counter.paints > 0; }, 5000));
            EXPECT_EQ(QSize(1500, 950), window->backingStore()->size());
        }
    }
}

TEST(BackingStorePrefault, NothingIsMadeForAWindowWithoutASizeOrAWidgetThatIsNoWindow)
{
    QWidget unsized;
    App::BackingStorePrefault forUnsized(unsized);
    EXPECT_FALSE(forUnsized.Began());
    EXPECT_FALSE(unsized.testAttribute(Qt::WA_WState_Created));
    EXPECT_EQ(nullptr, unsized.backingStore());

    QWidget parent;
    parent.resize(300, 200);
    auto* child = new QWidget(&parent);
    child->resize(100, 100);
    App::BackingStorePrefault forChild(*child);
    EXPECT_FALSE(forChild.Began());
    EXPECT_FALSE(parent.testAttribute(Qt::WA_WState_Created));
}

TEST(BackingStorePrefault, TheThreadRunsOffItsMakersProcessorWhereThereIsAnother)
{
    const std::vector<int> usable = TestSupport::UsableProcessors(2);
    if (usable.size() < 2)
        GTEST_SKIP() << "one processor only";
    std::promise<void> made;
    std::shared_future<void> prefaultMade = made.get_future().share();
    cpu_set_t onThread;
    CPU_ZERO(&onThread);
    {
        TestSupport::HeldToProcessors maker(usable);
        ASSERT_TRUE(maker.Holding());
        auto window = WindowOfLabels(QSize(400, 300));
        App::BackingStorePrefault prefault(*window, [&] {
            prefaultMade.wait();
            sched_getaffinity(0, sizeof(onThread), &onThread);
        });
        ASSERT_TRUE(prefault.Began());
        made.set_value();
        prefault.Wait();
    }
    // One of the maker's two: the other was the one it ran on.
    EXPECT_EQ(1, CPU_COUNT(&onThread));
    EXPECT_TRUE(CPU_ISSET(usable[0], &onThread) || CPU_ISSET(usable[1], &onThread));
}

} // namespace
