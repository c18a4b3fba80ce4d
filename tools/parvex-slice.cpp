/*
 * Binds the slice parser and job to ToolMain, holding reports off-terminal.
 */
#include "SliceArgs.h"
#include "SliceRun.h"
#include "ToolMain.h"

int main(int argc, char** argv) {
    using namespace parvex::cli;
    return ToolMain({"parvex-slice", kSliceUsage, true}, argc, argv, ParseSliceArgs, RunSliceJob);
}
