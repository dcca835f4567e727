#include "shell/LinkOpener.h"
