// Headless runner: placeholder until the engine can draw.
#include <cstdio>
int main() {
    std::puts("clinic_run: the engine core is built; rendering and the game arrive with later work.");
    return 0;
}
