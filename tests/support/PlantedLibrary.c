/* A harmless library that the library search test lays beside its program, where a planted DLL
   would lie beside Lumendock. */
__declspec(dllexport) int LumendockPlanted(void) { return 1; }
