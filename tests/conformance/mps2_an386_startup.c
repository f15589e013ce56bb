/* Start-up of the conformance driver on QEMU's mps2-an386 (Cortex-M4 with FPU): the vector
 * table, the FPU switched on before any float instruction can run, then newlib's semihosting
 * crt0 (_start), which sets up the C library, calls main and leaves through SYS_EXIT with
 * main's status. A fault ends the emulator with a failure status of its own, so that a crash
 * never reads as a clean run.
 */
#include <stdint.h>

extern void _start(void);
extern uint32_t __stack_top;

void Reset_Handler(void);
void Fault_Handler(void);

/* Coprocessor access control: full access to CP10 and CP11 (the FPU), then a barrier so that
 * the next instruction already sees it. */
__attribute__((naked, noreturn)) void Reset_Handler(void) {
    __asm volatile(
        "ldr r0, =0xE000ED88\n"
        "ldr r1, [r0]\n"
        "orr r1, r1, #(0xF << 20)\n"
        "str r1, [r0]\n"
        "dsb\n"
        "isb\n"
        "b _start\n");
}

/* Semihosting: SYS_WRITE0 of a message, then SYS_EXIT with ADP_Stopped_RunTimeErrorUnknown,
 * which QEMU turns into exit status 1. */
__attribute__((naked, noreturn)) void Fault_Handler(void) {
    __asm volatile(
        "movs r0, #0x04\n"
        "ldr r1, =fault_message\n"
        "bkpt 0xAB\n"
        "movs r0, #0x18\n"
        "ldr r1, =0x20023\n"
        "bkpt 0xAB\n"
        "1: b 1b\n");
}

const char fault_message[] = "cmsis_driver: fault on the Cortex-M4\n";

typedef void (*Vector)(void);

__attribute__((section(".vectors"), used)) const Vector vectors[16] = {
    (Vector)(uintptr_t)&__stack_top,
    Reset_Handler,
    Fault_Handler, /* NMI */
    Fault_Handler, /* HardFault */
    Fault_Handler, /* MemManage */
    Fault_Handler, /* BusFault */
    Fault_Handler, /* UsageFault */
    0, 0, 0, 0,
    Fault_Handler, /* SVCall */
    Fault_Handler, /* DebugMonitor */
    0,
    Fault_Handler, /* PendSV */
    Fault_Handler, /* SysTick */
};
