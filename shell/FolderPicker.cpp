#include "shell/FolderPicker.h"
