// Identifiers of the resources built into the executable (app/Lumendock.rc.in).
#pragma once

#define IDI_LUMENDOCK 1
#define IDI_APPBUTTON 2
#define IDI_FOLDER 3
// The twelve pictures of the commands and tabs: IDI_PICTURE0 + index.
#define IDI_PICTURE0 100
