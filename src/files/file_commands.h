// The File commands: Save file, Load file and New file from the menu, and
// Load File and New File of the title screen.
// The dispatcher stores the view into the student table before each command
// and refills it after; the class's files are the Session's.
#pragma once

struct Session;

// Saves with "Saving file..." / "File Saved." / "FILE ERROR!". 1 when the
// file was written.
int SaveFileCommand(Session& session);
// The menu forms save the open class first, without asking. 1 when a class
// is now in memory, 0 when the user gave up or the name was refused, -1
// when loading failed.
int LoadFileCommand(Session& session);
int NewFileCommand(Session& session);
// The title screen's forms (nothing open to save, no view to refill).
int TitleLoadFile(Session& session);
int TitleNewFile(Session& session);
