// Compiles the precompiled header that every test program reuses (the test
// framework and the standard headers most tests include). It is built as a
// program so that the header is compiled with the programs' own code model.
int main() { return 0; }
