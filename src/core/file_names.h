// Names derived from a path: the bare file name, and the name with another
// extension. "/" separates directories; a "\\" is taken as "/" as well.
#pragma once

// The file name and extension of path, without its directory, as written
// in the path ("/" and "\" both separate). 1, or -1 when out (size places)
// could hold only part of it (out then holds that part).
int BareFileName(const char* path, char* out, int size);

// The name with its extension (from the last "." of the file name) replaced
// by ext, or ext added when it has none; an existing file whose name matches
// that without regard to case is named instead, unless the folder holds
// another class whose name differs from this one's only in case (Algebra.tly
// beside algebra.tly): then only the exact spelling is used. 1, or -1 when
// out (size places) cannot hold it.
int DerivedFileName(const char* name, const char* ext, char* out, int size);

// Where the extension (its ".") of the path's file name starts; the length
// of the path when the name has none.
int FileExtensionStart(const char* path);
