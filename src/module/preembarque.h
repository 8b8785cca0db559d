/* The C interface of libpreembarque.so, the pre-shipment control report module.
   Every function returns 0 on success and non-zero on failure; the failure's message is
   then available from PreEmbarqueLastError(). Texts are in the locale's 8-bit encoding. */
#ifndef PREEMBARQUE_H
#define PREEMBARQUE_H

#if defined(__GNUC__)
#define PREEMBARQUE_EXPORT __attribute__((visibility("default")))
#else
#define PREEMBARQUE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Stores the connection parameters of `block` (zero-terminated "KEY=value" lines:
   SERVER NAME, USER NAME, PASSWORD, DEFAULT COMPANY; NULL reads as empty) and connects,
   running the session set-up. The first two arguments are ignored. */
PREEMBARQUE_EXPORT int DBSyncXE(void *unused1, void *unused2, const char *block);

/* Makes `codigo_empresa` the company of the current database session. */
PREEMBARQUE_EXPORT int SetEmpresa(double codigo_empresa);

/* Opens the report window. With `aModal` non-zero it returns once the window is closed;
   with 0 it shows the window and returns at once. The first argument is ignored. */
PREEMBARQUE_EXPORT int Ex_F_RControlePreEmbarqueV2(void *unused, unsigned char aModal);

/* Writes the report without a window, running the same statements as the window's print
   button: company `codigo_empresa`, shipping date `data` ("DD/MM/YYYY"), destination
   `id_destino_abate`, order `sequencial_pedido` (0 = every order), to the file `arquivo`
   through `dispositivo`: "PDF" (with one bookmark per product group), "Archive", or the
   report's data as "JSON" or "XLSX" (any letter case). A company or destination that the
   report window would not list fails before any statement runs; a file that cannot be
   written fails and leaves an existing file as it was. */
PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Arquivo(double codigo_empresa, const char *data,
                                                        double id_destino_abate, double sequencial_pedido,
                                                        const char *dispositivo, const char *arquivo);

/* Releases the module's objects; call it last. A second call does nothing. Only unloading
   may follow, and the library stays mapped after it: a later call of another function comes
   from a host that loaded the module again, and starts the module afresh (DBSyncXE first). */
PREEMBARQUE_EXPORT int LibExit(void);

/* The message of the last failed call, or "" when none has failed. The text stays valid
   until the next failing call. */
PREEMBARQUE_EXPORT const char *PreEmbarqueLastError(void);

typedef int (*PreEmbarqueDBSyncXEFn)(void *, void *, const char *);
typedef int (*PreEmbarqueSetEmpresaFn)(double);
typedef int (*PreEmbarqueExFn)(void *, unsigned char);
typedef int (*PreEmbarqueLibExitFn)(void);
typedef int (*PreEmbarqueArquivoFn)(double, const char *, double, double, const char *, const char *);
typedef const char *(*PreEmbarqueLastErrorFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* PREEMBARQUE_H */
