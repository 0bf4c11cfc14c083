// Desktop services: showing files in the file manager, sounds, shut-down and hibernation, and the
// output-folder helpers. Nothing here goes through a shell.
#pragma once

#include "core/ioPath.h"

#include <QString>

namespace Brenic {
namespace Util {

// Shows the files in the desktop's file manager (FileManager1 over D-Bus, selecting them), or
// opens the folder when no file manager answers. Returns whether something was asked to show it.
bool ExploreFile(const ioPath& folder, const PathList& files);

// Plays a sound from the resources (":/Sounds/..."); silent where no sound device exists, and
// where no sound server runs (told once, as information).
void PlaySoundFromResourceFile(const QString& resourcePath);
// Whether a sound server listens (the PulseAudio protocol's socket or address is there).
bool SoundServerReachable();

// Power actions through logind; false when the system refused or could not be asked.
bool TurnOffSystem();
bool HibernateSystem();

// Whether a new file can be created in the folder (a temporary file is made and removed).
bool CanCreateFileIn(const QString& folder);

// The default output folder: a folder of this name inside the user's Videos folder, without a
// trailing separator.
QString GetBrenicLibraryPath(const QString& name);

} // namespace Util
} // namespace Brenic
