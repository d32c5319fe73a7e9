#pragma once

// Ctrl-C and the system's request to end (SIGTERM; a console closing on Windows), noted for a
// long wait to end as it would on its own, instead of ending the program at once.
class StopRequest {
public:
    static void Catch();
    static bool Made();
};
