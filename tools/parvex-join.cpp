/*
 * Binds the join parser and job to the shared ToolMain.
 */
#include "JoinArgs.h"
#include "JoinRun.h"
#include "ToolMain.h"

int main(int argc, char** argv) {
    using namespace parvex::cli;
    return ToolMain({"parvex-join", kJoinUsage, false}, argc, argv, ParseJoinArgs, RunJoinJob);
}
