#include "shell/ShellServices.h"
