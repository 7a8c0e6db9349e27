// Carries out the command waiting in PendingCommand.
#pragma once

// 0 for the scroll commands 701 to 704, else 1.
int CommandDispatcher();
