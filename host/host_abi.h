/* kelifft host ABI: the one header shared by the module and every host.
 * It needs C11 or later, or C++: it checks its sizes with static_assert.
 *
 * Included by the module itself (host/, transform/, module/), by the
 * reference host library (refhost/), by the command-line host (kelhost/) and
 * by any outside host written in C or C++. It states everything the two sides
 * must agree on: the records the module hands over, their byte offsets for
 * both word widths, the host context, the service groups and numbers that the
 * bridge stubs call, the status codes and the message codes.
 *
 * Append only, never renumber: a host built against an older copy of this
 * header must keep loading newer modules.
 *
 * Conventions
 *   word  a pointer-sized integer (intptr_t): 4 bytes on i386, 8 on x86-64.
 *   Records are packed. Every pointer field is one word wide, and the fields
 *   behind it move by the widening; integers keep their 16 or 32 bits. On
 *   i386 every offset is that of the records' 32-bit layout. Read and write records
 *   by byte offset (memcpy), never through a compiler's struct layout alone.
 *   All integers are little-endian.
 */
#ifndef KELIFFT_HOST_ABI_H
#define KELIFFT_HOST_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <assert.h> /* static_assert */
#endif

#define KELI_WORD ((int)sizeof(intptr_t))

/* ------------------------------------------------------------------------
 * Image-information block: returned by mcn_main. i386 96 bytes, x86-64 104.
 */
#define KELI_KEY_TEXT "KEL_Image_Information="      /* 22 characters, then 2 NULs */
#define KELI_MAGIC 0xB0BDEBEDu
#define KELI_VERSION_TEXT "001"

enum {
  KELI_IIB_KEY = 0,               /* 24: key text and two NULs          */
  KELI_IIB_KEY_SIZE = 24,
  KELI_IIB_MAGIC = 24,            /* u32 KELI_MAGIC                     */
  KELI_IIB_EIGHT = 28,            /* u32 8                              */
  KELI_IIB_SHORT_RELEASE = 32,    /* 6: "AAAAd.dd" short form, NUL-padded */
  KELI_IIB_SHORT_RELEASE_SIZE = 6,
  KELI_IIB_FULL_RELEASE = 38,     /* 20: 16 characters, NUL-padded      */
  KELI_IIB_FULL_RELEASE_SIZE = 20,
  KELI_IIB_BUILD_DATE = 58,       /* 26: "Mmm dd yyyy", NUL-padded      */
  KELI_IIB_BUILD_DATE_SIZE = 26,
  KELI_IIB_MODULE_TABLE = 84,                 /* word: module table       */
  KELI_IIB_NOTICE = 84 + KELI_WORD,           /* word: notice text        */
  KELI_IIB_VERSION = 84 + 2 * KELI_WORD,      /* 4: "001" and its NUL     */
  KELI_IIB_SIZE = 88 + 2 * KELI_WORD
};

/* Module table: the module control block's address, then seven zero words. */
enum { KELI_MODULE_TABLE_WORDS = 8, KELI_MODULE_TABLE_SIZE = 8 * KELI_WORD };

/* ------------------------------------------------------------------------
 * Module control block. i386 44 bytes, x86-64 48.
 */
#define KELI_MODULE_NAME "kelifft " /* exactly 8 bytes, no NUL in the record */

enum {
  KELI_MCB_ZERO16 = 0,            /* u16 0                              */
  KELI_MCB_FFFF = 2,              /* u16 0xFFFF                         */
  KELI_MCB_1024_A = 4,            /* u32 1024                           */
  KELI_MCB_1024_B = 8,            /* u32 1024                           */
  KELI_MCB_NAME = 12,             /* 8: KELI_MODULE_NAME                */
  KELI_MCB_NAME_SIZE = 8,
  KELI_MCB_ZERO32 = 20,           /* u32 0                              */
  KELI_MCB_QUERY = 24,            /* word: module_query                 */
  KELI_MCB_ONE = 24 + KELI_WORD,          /* u32 1                      */
  KELI_MCB_9683 = 28 + KELI_WORD,         /* u32 9683 (0x25D3)          */
  KELI_MCB_0203A1EC = 32 + KELI_WORD,     /* u32 0x0203A1EC             */
  KELI_MCB_FIFTEEN = 36 + KELI_WORD,      /* u32 15                     */
  KELI_MCB_SIZE = 40 + KELI_WORD
};

/* ------------------------------------------------------------------------
 * Function-definition record: 40 bytes on both targets; "FFT" then "IFFT",
 * back to back. Both carry the same values apart from the name.
 */
enum {
  KELI_DEF_NAME = 0,              /* 24: name, NUL-padded               */
  KELI_DEF_NAME_SIZE = 24,
  KELI_DEF_ARGUMENTS = 24,        /* u16 1                              */
  KELI_DEF_RESULTS = 26,          /* u16 1                              */
  KELI_DEF_KIND = 28,             /* 8: "I" and seven NULs              */
  KELI_DEF_KIND_SIZE = 8,
  KELI_DEF_ONE = 36,              /* u32 1                              */
  KELI_DEF_SIZE = 40
};

/* ------------------------------------------------------------------------
 * Registration tables, built by module_query in memory from the host
 * allocator; they belong to the host once returned.
 *   kind 1, definition table: u32 count at 0, word at 4: first definition.
 *   kind 2, entry table: count + 1 words; word i (1 ... count) is the entry of
 *           function number i; word 0 is left as the allocator delivered it.
 */
enum {
  KELI_QUERY_DEFINITIONS = 1,
  KELI_QUERY_ENTRIES = 2,
  KELI_DEFTAB_COUNT = 0,
  KELI_DEFTAB_FIRST = 4,
  KELI_DEFTAB_SIZE = 4 + KELI_WORD,
  KELI_FUNCTION_COUNT = 2,        /* 1 "FFT", 2 "IFFT"                  */
  KELI_FUNCTION_FFT = 1,
  KELI_FUNCTION_IFFT = 2,
  KELI_ALLOC_FLAGS = 8198         /* 0x2006, the only flags passed      */
};

/* ------------------------------------------------------------------------
 * Host context: an array of words that the host passes to mcn_main.
 */
enum {
  KELI_CTX_SERVICE_DIRECTORY = 0, /* array of >= 139 service tables     */
  KELI_CTX_USE_MARKS = 1,         /* >= 139 bytes, one per group        */
  KELI_CTX_HOST_RECORD = 9,       /* record holding the error value     */
  KELI_CTX_ALLOCATOR = 10,        /* record whose word 0 allocates      */
  KELI_CTX_WORDS = 11,            /* words a host context has at least  */
  KELI_SERVICE_GROUPS = 139,      /* groups the directory covers        */
  KELI_HOST_ERROR_VALUE = 368     /* byte offset of the double in the host record */
};

/* Service groups: the directory slot of each group's service table. */
enum {
  KELI_GROUP_SYSTEM = 30,         /* messages                           */
  KELI_GROUP_MATRIX = 138         /* arguments, results, scratch blocks */
};

/* The host services, one row a bridge stub: its name, the suffix of its
 * KELI_SERVICE_ constant, its group, its service number, the kinds of its
 * argument words ('i' an int, 'p' an address) and of its result word.
 * This table is the one place where the numbers stand: the constants below,
 * the module's stubs and a host's service tables and trace names are all
 * expanded from it. */
#define KELI_HOST_STUBS(X)                                                              \
  /* name               constant        group           service args    result */     \
  X(host_get_argument,   GET_ARGUMENT,   KELI_GROUP_MATRIX, 15, "ipppp", 'i')            \
  X(host_check_argument, CHECK_ARGUMENT, KELI_GROUP_MATRIX, 45, "i",     'i')            \
  X(host_create_result,  CREATE_RESULT,  KELI_GROUP_MATRIX,  5, "iii",   'p')            \
  X(host_result_data,    RESULT_DATA,    KELI_GROUP_MATRIX,  7, "i",     'p')            \
  X(host_alloc,          ALLOC,          KELI_GROUP_MATRIX, 10, "pi",    'i')            \
  X(host_free,           FREE,           KELI_GROUP_MATRIX, 12, "p",     'i')            \
  X(host_note,           NOTE,           KELI_GROUP_SYSTEM, 70, "ii",    'i')            \
  X(host_fatal,          FATAL,          KELI_GROUP_SYSTEM,  4, "ii",    'i')
/* Their arguments, in order:
 *   host_get_argument    argument reference, &rows, &cols, &type code, &data
 *   host_check_argument  argument reference; nonzero refuses it
 *   host_create_result   result number 1, rows, cols; the values or null
 *   host_result_data     result number 1; the values, wherever they are now
 *   host_alloc           &block, signed byte count
 *   host_free            &block
 *   host_note            message code, message code; control comes back
 *   host_fatal           message code, message code; control may come back */

/* Where a host best starts a host_alloc block: on a cache line. Any block
 * aligned for doubles works; from a line's start, the module's vector loads
 * and stores stay within lines (measured: a transform of 2^13 to 2^19
 * points takes 10-18 % longer on a block 16 bytes past a line). */
#define KELI_SCRATCH_ALIGNMENT 64

enum {
#define KELI_SERVICE_NUMBER(name, id, group, service, arguments, result) \
  KELI_SERVICE_##id = (service),
  KELI_HOST_STUBS(KELI_SERVICE_NUMBER)
#undef KELI_SERVICE_NUMBER
  KELI_SERVICE_TABLE_WORDS = 71   /* a table long enough for every service */
};

/* Message codes, in pairs, that the module raises; the host words them. */
enum {
  KELI_MSG_KERNEL_A = 178, KELI_MSG_KERNEL_B = 188, /* host_note: a kernel failed   */
  KELI_MSG_NO_TABLE_A = 1016, KELI_MSG_NO_TABLE_B = 0 /* host_fatal: no table memory */
};

/* Status codes that "FFT" and "IFFT" return; 0 is success. */
enum {
  KELI_STATUS_OK = 0,
  KELI_STATUS_NO_MEMORY = 1,      /* result or scratch block not obtained, or too long */
  KELI_STATUS_NO_DATA = 2,        /* the argument has no value                 */
  KELI_STATUS_SHAPE = 6,          /* wrong shape for the function              */
  KELI_STATUS_NOT_NUMERIC = 13,   /* the argument is not a numeric matrix      */
  KELI_STATUS_REFUSED = 17,       /* host_check_argument refused it            */
  KELI_STATUS_BOUND = 100,        /* FFT: power-of-two bound or kernel refusal */
  KELI_STATUS_KERNEL = 101,       /* a kernel failed; host_note was called     */
  KELI_STATUS_INVERSE_KERNEL = 300 /* IFFT: the kernel refused its length      */
};

/* ------------------------------------------------------------------------
 * Signatures (C linkage, the platform's C calling convention).
 */
typedef const void *(*keli_main_fn)(void *host_context, uint32_t second_word);
typedef void *(*keli_query_fn)(int32_t kind);
typedef int32_t (*keli_entry_fn)(const int32_t *argument_reference);
typedef void *(*keli_allocate_fn)(void *allocator, int32_t byte_count, int32_t flags);
/* Every word of a service table. The stub passes its group, its service, its
 * group's table, then its own arguments as w1, w2, ...; unused words are 0.
 * Integers are sign-extended to a word. An int result is the low 32 bits. */
typedef intptr_t (*keli_host_routine)(int32_t group, int32_t service,
                                      void *const *service_table, intptr_t w1,
                                      intptr_t w2, intptr_t w3, intptr_t w4,
                                      intptr_t w5);

#define KELI_MAIN_SYMBOL "mcn_main"

#if INTPTR_MAX == INT32_MAX
static_assert(KELI_IIB_SIZE == 96, "image-information block, i386");
static_assert(KELI_MCB_SIZE == 44, "module control block, i386");
static_assert(KELI_MODULE_TABLE_SIZE == 32, "module table, i386");
static_assert(KELI_DEFTAB_SIZE == 8, "definition table, i386");
#else
static_assert(KELI_IIB_SIZE == 104, "image-information block, x86-64");
static_assert(KELI_IIB_MODULE_TABLE == 84 && KELI_IIB_NOTICE == 92 && KELI_IIB_VERSION == 100,
              "image-information block offsets, x86-64");
static_assert(KELI_MCB_SIZE == 48, "module control block, x86-64");
static_assert(KELI_MCB_ONE == 32 && KELI_MCB_9683 == 36 && KELI_MCB_0203A1EC == 40 &&
                  KELI_MCB_FIFTEEN == 44,
              "module control block offsets, x86-64");
static_assert(KELI_MODULE_TABLE_SIZE == 64, "module table, x86-64");
static_assert(KELI_DEFTAB_SIZE == 12, "definition table, x86-64");
#endif

#ifdef __cplusplus
}
#endif
#endif /* KELIFFT_HOST_ABI_H */
