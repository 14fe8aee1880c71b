/* The plainest fast read of an .xls sheet, the reference of the .xls read bench: freexl opens the
 * workbook, the first sheet is selected, and every cell's value is taken once, numbers summed and
 * texts copied into one scratch buffer, with no allocation of its own.
 * usage: xls_plain_loop <workbook> [<pipe fd>]
 * With a pipe, the seconds of the read alone (from open to close) go to it after a success flag,
 * as two doubles; without one the process is timed whole by whoever starts it. Exits 0 when the
 * sheet was read. */
#include <freexl.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static char scratch[65536];

static int ReadSheet(const char* path)
{
    const void* handle = NULL;
    if (freexl_open(path, &handle) != FREEXL_OK || !handle)
        return 0;
    unsigned int rows = 0;
    unsigned short columns = 0;
    int ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK
             && freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK;
    double sum = 0;
    size_t textBytes = 0;
    for (unsigned int row = 0; ok && row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
                continue;
            if (value.type == FREEXL_CELL_DOUBLE) {
                sum += value.value.double_value;
            } else if (value.type == FREEXL_CELL_INT) {
                sum += value.value.int_value;
            } else if ((value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT) && value.value.text_value) {
                size_t length = strlen(value.value.text_value);
                if (length > sizeof scratch)
                    length = sizeof scratch;
                memcpy(scratch, value.value.text_value, length);
                textBytes += length + (length ? (unsigned char)scratch[length - 1] : 0);
            }
        }
    }
    freexl_close(handle);
    /* The sum and the copied bytes decide the answer, so no part of the loop can be left out. */
    return ok && rows > 0 && (sum != 0 || textBytes > 0);
}

static double Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    const double start = Now();
    const int ok = ReadSheet(argv[1]);
    const double figures[2] = {ok ? 1.0 : 0.0, Now() - start};
    if (argc == 3 && write(atoi(argv[2]), figures, sizeof figures) != (ssize_t)sizeof figures)
        return 3;
    return ok ? 0 : 1;
}
