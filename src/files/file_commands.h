// The File commands: Save file, Load file and New file from the menu, and
// Load File and New File of the title screen.
#pragma once
// Stores the view, saves with "Saving file..." / "File Saved." / "FILE ERROR!".
// 1 when the file was written.
int SaveFileCommand();
// The menu forms save the open class first, without asking. 1 when a class
// is now in memory, 0 when the user gave up or the name was refused, -1
// when loading failed.
int LoadFileCommand();
int NewFileCommand();
// The title screen's forms (nothing open to save, no view to refill).
int TitleLoadFile();
int TitleNewFile();
