// The Lock Fields dialog: one of three access levels, chosen with radio fields.
#pragma once

struct Session;

// 1 when accepted, 0 when left otherwise, -1 when it could not be built.
int LockFieldsDialog(Session& session);
