/* The C interface of libpreembarque.so, the pre-shipment control report module.
   Every function returns 0 on success and non-zero on failure; the failure's message is
   then available from PreEmbarqueLastError(). Texts are in the locale's 8-bit encoding.

   Threads: the module is single-threaded, like the window toolkit under it. The thread of
   the first call after the module is loaded (or after LibExit) owns it; when the host has
   its own QApplication, that must be the application's thread. A call from any other
   thread does nothing and returns 1, its message saying so ("DBSyncXE só pode ser chamada
   pela thread que iniciou o módulo ..."), which that thread reads with
   PreEmbarqueLastError. LibExit, on the owner thread, frees the module for the next first
   call. The progress function (PreEmbarqueSetProgress) may call PreEmbarqueLastError only:
   any other function called from inside it returns 1 and the report goes on. */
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
   running the session set-up. The first two arguments are ignored. A DEFAULT COMPANY that
   is a number but no company code (anything but the digits of 0 to 9999: "-7", "1,5",
   "1e999", "NaN") fails before the open session is touched; text without any digit
   starts the session with company 0, as a missing key does. */
PREEMBARQUE_EXPORT int DBSyncXE(void *unused1, void *unused2, const char *block);

/* Makes `codigo_empresa` the company of the current database session. */
PREEMBARQUE_EXPORT int SetEmpresa(double codigo_empresa);

/* Opens the report window. With `aModal` non-zero it returns once the window is closed;
   with 0 it shows the window and returns at once. The first argument is ignored. */
PREEMBARQUE_EXPORT int Ex_F_RControlePreEmbarqueV2(void *unused, unsigned char aModal);

/* Writes the report without a window, running the same statements as the window's print
   button: company `codigo_empresa`, shipping date `data` ("DD/MM/YYYY", years 1 to 9999), destination
   `id_destino_abate`, order `sequencial_pedido` (0 = every order), to the file `arquivo`
   through `dispositivo`: "PDF" (with one bookmark per product group), "Archive", or the
   report's data as "JSON" or "XLSX" (any letter case). A company or destination that the
   report window would not list fails before any statement runs.
   A regular file (or a new one; symbolic links are followed) is written to a temporary
   file beside it and renamed over it once complete: a file that cannot be written fails
   and leaves an existing file as it was. A FIFO or a character device is written straight
   through, in order, with no temporary file (opening a FIFO waits for its reader), and
   "-" is the process's standard output (descriptor 1; "./-" names a file called "-"): a
   failed write there fails the call, and what was written stays written. A folder, a
   socket, a block device and the session's open plant database file are refused before
   any statement runs; the module never replaces nor removes what is not a regular file. */
PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Arquivo(double codigo_empresa, const char *data,
                                                        double id_destino_abate, double sequencial_pedido,
                                                        const char *dispositivo, const char *arquivo);

/* The search windows and the lookup. Each runs `sql` on the session's connection and shows
   a modal window over its rows; it returns once the window is closed. What a window hands
   back is module-owned text in the locale's encoding that stays valid until the next call
   of Ex_PesquisaGlobal7, Ex_PesquisaGlobal7Report or Ex_PesquisaKv. A cancelled window is
   no failure: the call returns 0 and its results say so as stated below. Out-pointers may
   be NULL; on failure they hold NULL and 0. Positions count from 1; operators are 1
   "Iniciado", 2 "Finalizado", 3 "Contendo", 4 "=", 5 "<", 6 "<=", 7 ">", 8 ">=", 9 "<>". */

/* The search dialog. On OK `*value` is the text of column `result_field` (in the result's
   own order) of the accepted row ("" for a null value; numbers and dates as the module
   writes them); on cancel, or OK over an empty result, `*value` is NULL. `default_field`
   and `default_operator` preselect the search lists; `word_search` 0 shows the grid alone;
   `order_field` names a column for the initial order (NULL or "" for none). Fails when the
   database rejects the statement or `result_field` is not a column of the result. */
PREEMBARQUE_EXPORT int Ex_PesquisaGlobal7(const char *sql, int result_field, int default_field,
                                          int default_operator, int word_search,
                                          const char *order_field, const char **value);

/* The multi-select search dialog. With `multi_select` non-zero the first column of `sql`
   must be the selection column SEL (0 or 1) and a person can tick rows. `active_column`
   (any letter case; NULL or "" for none) names a last column holding 1 for active and 0
   for inactive rows, filtered by "Ativos" / "Inativos". `result_field` counts the columns
   after SEL; `default_field` counts the search list, which leaves out SEL and the active
   column. On OK `*values` points to `*count` texts followed by NULL: the accepted row's
   column, or that of every ticked row (of the only row when there is one); on cancel
   `*values` is NULL and `*count` 0. */
PREEMBARQUE_EXPORT int Ex_PesquisaGlobal7Report(const char *sql, int result_field, int default_field,
                                                int default_operator, const char *active_column,
                                                unsigned char multi_select,
                                                const char *const **values, int *count);

/* A small lookup window: a code edit, the lookup button and the description label over
   `sql`, whose column captions are its double-quoted aliases (SELECT codigo "Código",
   nome "Nome" FROM ...). The code is column `result_field`, the description column
   `description_field`; `packet_records` -1 fetches all rows at once and filters them in
   memory, a positive number fetches that many rows at a time and searches on the server.
   A person picks a row with the button or F3, or types a code and leaves the edit. When
   the window is closed, `*code` and `*description` hold the edit's and the label's last
   texts ("" when empty). */
PREEMBARQUE_EXPORT int Ex_PesquisaKv(const char *sql, int result_field, int description_field,
                                     int packet_records, const char **code, const char **description);

/* Prints the report without a window through the print system, running the same
   statements as the window's print button, for the values Ex_RControlePreEmbarqueV2Arquivo
   takes. `impressora` names the print queue (NULL or "" for the system's default queue),
   `paginas` a page list such as "1-3,5" (NULL or "" for every page), `copias` the number
   of copies (1 or more). On success `*aviso` (when `aviso` is not NULL) is module-owned
   text saying where the report went, and whether the job waits in a paused or held queue;
   it stays valid until the next call of this function. A queue that refuses the job, or a
   print server that does not answer, fails with the print system's words; so does a page
   list that names a page the report does not have, before anything is sent. A page list
   that is none ("abc", "3-1") fails before any statement runs. */
PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Imprime(double codigo_empresa, const char *data,
                                                        double id_destino_abate, double sequencial_pedido,
                                                        const char *impressora, const char *paginas, int copias,
                                                        const char **aviso);

/* Opens the report archive `arquivo` (written by Ex_RControlePreEmbarqueV2Arquivo with
   device "Archive") in the preview window and returns once the window is closed. Needs no
   DBSyncXE. A file that is no readable archive fails before any window opens; so does a
   process without a display when the module would have to create its application object. */
PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Visualiza(const char *arquivo);

/* What the last successful Ex_RControlePreEmbarqueV2Arquivo or Ex_RControlePreEmbarqueV2Imprime
   produced. `*vazio` is 1 when its selection matched no report row (the PDF, archive or
   print is then the report's one blank page, and a JSON or XLSX file holds no product),
   else 0; `*paginas` is the number of pages laid out (0 for "JSON" and "XLSX").
   Out-pointers may be NULL; on failure they hold 0. Fails when no such call has succeeded
   since the module started, or when the latest one failed. */
PREEMBARQUE_EXPORT int PreEmbarqueLastReport(int *vazio, int *paginas);

/* How many texts the last successful Ex_RControlePreEmbarqueV2Arquivo with device "XLSX"
   wrote cut: a spreadsheet cell holds 32,767 characters, and a longer text is cut to the
   limit, its last character "…" (0 for every other device and for Ex_RControlePreEmbarqueV2Imprime).
   `textos` may be NULL; on failure it holds 0. Fails as PreEmbarqueLastReport does. */
PREEMBARQUE_EXPORT int PreEmbarqueLastReportCut(int *textos);

/* The function the module calls while Ex_RControlePreEmbarqueV2Arquivo or
   Ex_RControlePreEmbarqueV2Imprime makes a report, on the calling thread: `etapa` 1 after
   each page laid out (`feitas` pages so far, `total` 0 while the count is not known, the
   page count on the last call), then, for a PDF, `etapa` 2 after each page written to the
   file (`feitas` of `total`). `contexto` is passed back as given. The function must return quickly; it may call
   PreEmbarqueLastError and PreEmbarqueCancelRun, and any other function of the module refuses it (returns 1). NULL stops the calls; the setting lasts until it is changed,
   LibExit included. */
typedef void (*PreEmbarqueProgressFn)(int etapa, int feitas, int total, void *contexto);
PREEMBARQUE_EXPORT int PreEmbarqueSetProgress(PreEmbarqueProgressFn funcao, void *contexto);

/* Asks the report being made to stop at its next page; only from inside the progress
   function (PreEmbarqueSetProgress), on the run's thread. The export making the report then
   returns 1 with the message "Operação cancelada." and leaves no new file behind (an
   earlier file under the same name stays as it was) and sends nothing to a printer. A call
   from anywhere else fails and changes nothing. */
PREEMBARQUE_EXPORT int PreEmbarqueCancelRun(void);

/* The report window's two lists without a window, for a host with a form of its own:
   `lista` 1 the companies the session's user may see, 2 the export destinations, in the
   window's order and from the same statements. `*codigos` and `*descricoes` point to
   `*quantidade` module-owned texts each, followed by NULL: the code in digits, and the text
   the window shows for it ("(01) FRIGORÍFICO ...", "CHINA  (1)"). `*padrao` is the position
   (from 0) of the row the window preselects, the session's company in list 1, or -1 for
   none. The texts stay valid until the next call of this function. Needs DBSyncXE.
   Out-pointers may be NULL; on failure they hold NULL, 0 and -1. */
PREEMBARQUE_EXPORT int Ex_RControlePreEmbarqueV2Lista(int lista, const char *const **codigos,
                                                      const char *const **descricoes, int *quantidade,
                                                      int *padrao);

/* Releases the module's objects; call it last, from the thread that owns the module. A
   second call does nothing. Only unloading may follow, and the library stays mapped after
   it: a later call of another function comes from a host that loaded the module again, and
   starts the module afresh (DBSyncXE first), owned by the thread of that call. */
PREEMBARQUE_EXPORT int LibExit(void);

/* The message of the calling thread's last failed call, or "" when none has failed. Each
   thread has its own; the text stays valid until that thread's next failing call. May be
   called from any thread, and from inside the progress function. */
PREEMBARQUE_EXPORT const char *PreEmbarqueLastError(void);

typedef int (*PreEmbarqueDBSyncXEFn)(void *, void *, const char *);
typedef int (*PreEmbarqueSetEmpresaFn)(double);
typedef int (*PreEmbarqueExFn)(void *, unsigned char);
typedef int (*PreEmbarqueLibExitFn)(void);
typedef int (*PreEmbarqueArquivoFn)(double, const char *, double, double, const char *, const char *);
typedef int (*PreEmbarqueVisualizaFn)(const char *);
typedef const char *(*PreEmbarqueLastErrorFn)(void);
typedef int (*PreEmbarqueImprimeFn)(double, const char *, double, double, const char *, const char *, int,
                                    const char **);
typedef int (*PreEmbarquePesquisaFn)(const char *, int, int, int, int, const char *, const char **);
typedef int (*PreEmbarquePesquisaReportFn)(const char *, int, int, int, const char *, unsigned char,
                                           const char *const **, int *);
typedef int (*PreEmbarquePesquisaKvFn)(const char *, int, int, int, const char **, const char **);
typedef int (*PreEmbarqueLastReportFn)(int *, int *);
typedef int (*PreEmbarqueLastReportCutFn)(int *);
typedef int (*PreEmbarqueSetProgressFn)(PreEmbarqueProgressFn, void *);
typedef int (*PreEmbarqueCancelRunFn)(void);
typedef int (*PreEmbarqueListaFn)(int, const char *const **, const char *const **, int *, int *);

#ifdef __cplusplus
}
#endif

#endif /* PREEMBARQUE_H */
