#pragma once
// Work that holds rows the user has not saved yet (an import's failed rows, until its question
// whether to export them is answered and the file written): while one is held, the end of the
// session waits for it. Its words and questions still show and its requests run on, so that
// nothing is lost; the program closes once the last hold is released. GUI thread only.

class SessionEndHold
{
public:
    SessionEndHold();
    ~SessionEndHold();
    SessionEndHold(const SessionEndHold&) = delete;
    SessionEndHold& operator=(const SessionEndHold&) = delete;

    // Whether any hold is alive.
    static bool Held();

private:
    static int& Count();
};
