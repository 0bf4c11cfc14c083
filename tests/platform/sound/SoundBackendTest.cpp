// The sound module loads at the first sound, not with the program: linking the sound layer does not
// map Qt Multimedia, the first call loads the module, and what the module makes works across it.
#include "sound/SoundBackend.h"

#include "support/Mapped.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>


using namespace Brenic;

namespace {

using Test::Mapped;

} // namespace

TEST(SoundBackend, QtMultimediaLoadsWithTheModuleAtTheFirstSound)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_FALSE(Sound::BackendLoaded());
    EXPECT_FALSE(Mapped("libQt5Multimedia.so.5")) << "linking the sound layer must not load Qt Multimedia";
    EXPECT_FALSE(Mapped("libpulse.so.0"));

    Sound::Backend* backend = Sound::LoadedBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(Sound::BackendLoaded());
    EXPECT_TRUE(Mapped("libQt5Multimedia.so.5"));
    EXPECT_EQ(backend, Sound::LoadedBackend()) << "the module loads once";

    // An effect made in the module, parented here, goes away by itself when its file cannot be read.
    QObject parent;
    backend->PlayEffect(QUrl("qrc:/no/such/sound.wav"), &parent);
    EXPECT_EQ(parent.children().size(), 1);
    EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return parent.children().isEmpty(); }));
}
