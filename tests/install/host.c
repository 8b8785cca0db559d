/* The smallest C host: connects to a plant database through the installed module and
   releases it. Usage: host SERVER USER (the password comes from PREEMBARQUE_PASSWORD). */
#include <preembarque.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "uso: host SERVIDOR USUARIO\n");
        return 2;
    }
    const char *password = getenv("PREEMBARQUE_PASSWORD");
    char block[4096];
    snprintf(block, sizeof block, "SERVER NAME=%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\n", argv[1], argv[2],
             password ? password : "");
    if (DBSyncXE(NULL, NULL, block) != 0) {
        fprintf(stderr, "DBSyncXE: %s\n", PreEmbarqueLastError());
        LibExit();
        return 1;
    }
    if (LibExit() != 0) {
        fprintf(stderr, "LibExit: %s\n", PreEmbarqueLastError());
        return 1;
    }
    puts("conectado");
    return 0;
}
