/* Runs the CMSIS-DSP biquad cascades on a batch of jobs and writes the raw bits of what they
 * compute, so that a test can set them beside the project's models sample for sample. Built
 * with the library's own sources for the host (gcc) and for a Cortex-M4F under QEMU, where
 * stdio reaches the files through semihosting.
 *
 * Usage: cmsis_driver [jobs-file [outputs-file]]   (default: jobs.txt, outputs.bin)
 *
 * The jobs file is text, tokens separated by white space:
 *   cmsis-jobs 1
 *   signal <f32|q31|q15> <n>            then n samples, each the 32-bit pattern in hex: the
 *                                       float's bits, or the q31 / q15 value (q15 sign-extended)
 *   job <function> <signal> <numStages> <postShift> <numCoeffs>
 *                                       then the coefficients as the exported array prints them
 *                                       (floats with or without their f, integers in decimal)
 *   end
 * Signals are numbered from 0 in their order in the file; a job names one that came before it.
 * <function> is the library's: arm_biquad_cascade_df1_f32, arm_biquad_cascade_df2T_f32,
 * arm_biquad_cascade_df1_q31, arm_biquad_cas_df1_32x64_q31, arm_biquad_cascade_df1_q15.
 *
 * The outputs file is binary, little-endian 32-bit words: for every job, the coefficients as
 * the driver read them (float bits, or the integer sign-extended), then one word for each
 * output sample in the same form; after the last job, the number of jobs and kDoneMark. A run
 * that stops early leaves no mark; the exit status is 0 only when every job ran.
 */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "arm_math.h"

#define kMaxStages 32
#define kMaxSignals 256
#define kMaxCoeffs (6 * kMaxStages)
#define kDoneMark 0x454E4F44u

typedef struct {
    char kind[4];
    uint32_t n;
    uint32_t *bits;
} Signal;

static Signal signals[kMaxSignals];
static int signalCount;

static FILE *in;
static FILE *out;

static int Fail(const char *what, const char *detail) {
    fprintf(stderr, "cmsis_driver: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 2;
}

/* The next token, at most size - 1 characters; 0 at the end of the file. */
static int Token(char *buf, size_t size) {
    int c;
    size_t len = 0;
    do {
        c = getc(in);
    } while (c == ' ' || c == '\n' || c == '\t' || c == '\r');
    while (c != EOF && c != ' ' && c != '\n' && c != '\t' && c != '\r') {
        if (len + 1 >= size) return 0;
        buf[len++] = (char)c;
        c = getc(in);
    }
    buf[len] = '\0';
    return len > 0;
}

static int Unsigned(uint32_t *v, int base) {
    char buf[32];
    char *end;
    unsigned long long value;
    if (!Token(buf, sizeof buf)) return 0;
    errno = 0;
    value = strtoull(buf, &end, base);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return 0;
    *v = (uint32_t)value;
    return 1;
}

static int Integer(long long least, long long most, int32_t *v) {
    char buf[32];
    char *end;
    long long value;
    if (!Token(buf, sizeof buf)) return 0;
    errno = 0;
    value = strtoll(buf, &end, 10);
    if (errno != 0 || *end != '\0' || value < least || value > most) return 0;
    *v = (int32_t)value;
    return 1;
}

/* A float as a C compiler reads the literal: to nearest. */
static int Float(float *v) {
    char buf[64];
    char *end;
    if (!Token(buf, sizeof buf)) return 0;
    errno = 0;
    *v = strtof(buf, &end);
    if (*end == 'f' || *end == 'F') ++end;
    return *end == '\0';
}

static void Put(uint32_t word) {
    unsigned char bytes[4];
    bytes[0] = (unsigned char)word;
    bytes[1] = (unsigned char)(word >> 8);
    bytes[2] = (unsigned char)(word >> 16);
    bytes[3] = (unsigned char)(word >> 24);
    fwrite(bytes, 1, 4, out);
}

static uint32_t FloatBits(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return bits;
}

static int ReadSignal(void) {
    char kind[8];
    uint32_t n, i;
    Signal *s;
    if (signalCount == kMaxSignals) return Fail("too many signals", NULL);
    s = &signals[signalCount];
    if (!Token(kind, sizeof kind) || strlen(kind) != 3 || !Unsigned(&n, 10) || n == 0)
        return Fail("bad signal header", NULL);
    strcpy(s->kind, kind);
    s->n = n;
    s->bits = (uint32_t *)malloc(n * sizeof(uint32_t));
    if (!s->bits) return Fail("out of memory", NULL);
    for (i = 0; i < n; ++i) {
        if (!Unsigned(&s->bits[i], 16)) return Fail("bad sample", kind);
    }
    ++signalCount;
    return 0;
}

/* Buffers of the largest signal, shared by the jobs. */
static union {
    float32_t f32[kMaxCoeffs];
    q31_t q31[kMaxCoeffs];
    q15_t q15[kMaxCoeffs];
} coeffs __attribute__((aligned(8)));
static union {
    float32_t f32[4 * kMaxStages];
    q31_t q31[4 * kMaxStages];
    q63_t q63[4 * kMaxStages];
    q15_t q15[4 * kMaxStages];
} state __attribute__((aligned(8)));
static void *source;
static void *result;
static uint32_t bufferLength;

static int Buffers(uint32_t n) {
    if (n <= bufferLength) return 0;
    free(source);
    free(result);
    source = malloc(n * sizeof(uint32_t));
    result = malloc(n * sizeof(uint32_t));
    if (!source || !result) return Fail("out of memory", NULL);
    bufferLength = n;
    return 0;
}

static int RunJob(void) {
    char function[48];
    uint32_t signal, stages, postShift, count, i, n;
    const Signal *s;
    int floats, q15;
    if (!Token(function, sizeof function) || !Unsigned(&signal, 10) || !Unsigned(&stages, 10) ||
        !Unsigned(&postShift, 10) || !Unsigned(&count, 10))
        return Fail("bad job header", NULL);
    if (signal >= (uint32_t)signalCount) return Fail("no such signal", function);
    if (stages == 0 || stages > kMaxStages) return Fail("bad number of stages", function);
    s = &signals[signal];
    n = s->n;
    floats = strcmp(function, "arm_biquad_cascade_df1_f32") == 0 ||
             strcmp(function, "arm_biquad_cascade_df2T_f32") == 0;
    q15 = strcmp(function, "arm_biquad_cascade_df1_q15") == 0;
    if (count != (q15 ? 6u : 5u) * stages) return Fail("bad number of coefficients", function);
    if (strcmp(s->kind, floats ? "f32" : q15 ? "q15" : "q31") != 0)
        return Fail("signal of another type", function);
    if (Buffers(n) != 0) return 2;

    for (i = 0; i < count; ++i) {
        int32_t v = 0;
        if (floats) {
            if (!Float(&coeffs.f32[i])) return Fail("bad float coefficient", function);
        } else if (q15) {
            if (!Integer(-32768, 32767, &v)) return Fail("bad q15 coefficient", function);
            coeffs.q15[i] = (q15_t)v;
        } else {
            if (!Integer(-2147483647LL - 1, 2147483647LL, &v))
                return Fail("bad q31 coefficient", function);
            coeffs.q31[i] = v;
        }
    }
    for (i = 0; i < count; ++i) {
        Put(floats ? FloatBits(coeffs.f32[i])
            : q15  ? (uint32_t)(int32_t)coeffs.q15[i]
                   : (uint32_t)coeffs.q31[i]);
    }
    memset(&state, 0, sizeof state);

    if (strcmp(function, "arm_biquad_cascade_df1_f32") == 0) {
        arm_biquad_casd_df1_inst_f32 S;
        float32_t *x = (float32_t *)source, *y = (float32_t *)result;
        for (i = 0; i < n; ++i) memcpy(&x[i], &s->bits[i], 4);
        arm_biquad_cascade_df1_init_f32(&S, (uint8_t)stages, coeffs.f32, state.f32);
        arm_biquad_cascade_df1_f32(&S, x, y, n);
        for (i = 0; i < n; ++i) Put(FloatBits(y[i]));
    } else if (strcmp(function, "arm_biquad_cascade_df2T_f32") == 0) {
        arm_biquad_cascade_df2T_instance_f32 S;
        float32_t *x = (float32_t *)source, *y = (float32_t *)result;
        for (i = 0; i < n; ++i) memcpy(&x[i], &s->bits[i], 4);
        arm_biquad_cascade_df2T_init_f32(&S, (uint8_t)stages, coeffs.f32, state.f32);
        arm_biquad_cascade_df2T_f32(&S, x, y, n);
        for (i = 0; i < n; ++i) Put(FloatBits(y[i]));
    } else if (strcmp(function, "arm_biquad_cascade_df1_q31") == 0) {
        arm_biquad_casd_df1_inst_q31 S;
        q31_t *x = (q31_t *)source, *y = (q31_t *)result;
        for (i = 0; i < n; ++i) x[i] = (q31_t)s->bits[i];
        arm_biquad_cascade_df1_init_q31(&S, (uint8_t)stages, coeffs.q31, state.q31,
                                        (int8_t)postShift);
        arm_biquad_cascade_df1_q31(&S, x, y, n);
        for (i = 0; i < n; ++i) Put((uint32_t)y[i]);
    } else if (strcmp(function, "arm_biquad_cas_df1_32x64_q31") == 0) {
        arm_biquad_cas_df1_32x64_ins_q31 S;
        q31_t *x = (q31_t *)source, *y = (q31_t *)result;
        for (i = 0; i < n; ++i) x[i] = (q31_t)s->bits[i];
        arm_biquad_cas_df1_32x64_init_q31(&S, (uint8_t)stages, coeffs.q31, state.q63,
                                          (uint8_t)postShift);
        arm_biquad_cas_df1_32x64_q31(&S, x, y, n);
        for (i = 0; i < n; ++i) Put((uint32_t)y[i]);
    } else if (q15) {
        arm_biquad_casd_df1_inst_q15 S;
        q15_t *x = (q15_t *)source, *y = (q15_t *)result;
        for (i = 0; i < n; ++i) x[i] = (q15_t)(int32_t)s->bits[i];
        arm_biquad_cascade_df1_init_q15(&S, (uint8_t)stages, coeffs.q15, state.q15,
                                        (int8_t)postShift);
        arm_biquad_cascade_df1_q15(&S, x, y, n);
        for (i = 0; i < n; ++i) Put((uint32_t)(int32_t)y[i]);
    } else {
        return Fail("unknown function", function);
    }
    return 0;
}

int main(int argc, char **argv) {
    char word[16];
    uint32_t version, jobs = 0;
    int status = 0;
    static char inBuffer[1 << 16];
    static char outBuffer[1 << 16];
    in = fopen(argc > 1 ? argv[1] : "jobs.txt", "r");
    if (!in) return Fail("cannot open the jobs file", argc > 1 ? argv[1] : "jobs.txt");
    out = fopen(argc > 2 ? argv[2] : "outputs.bin", "wb");
    if (!out) return Fail("cannot open the outputs file", argc > 2 ? argv[2] : "outputs.bin");
    setvbuf(in, inBuffer, _IOFBF, sizeof inBuffer);
    setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);
    if (!Token(word, sizeof word) || strcmp(word, "cmsis-jobs") != 0 || !Unsigned(&version, 10) ||
        version != 1)
        return Fail("not a jobs file", NULL);
    for (;;) {
        if (!Token(word, sizeof word)) {
            status = Fail("the jobs file ends before its end line", NULL);
            break;
        }
        if (strcmp(word, "end") == 0) break;
        if (strcmp(word, "signal") == 0) {
            status = ReadSignal();
        } else if (strcmp(word, "job") == 0) {
            status = RunJob();
            ++jobs;
        } else {
            status = Fail("unknown record", word);
        }
        if (status != 0) break;
    }
    if (status == 0) {
        Put(jobs);
        Put(kDoneMark);
    }
    if (fclose(out) != 0 && status == 0) status = Fail("cannot write the outputs", NULL);
    fclose(in);
    return status;
}
