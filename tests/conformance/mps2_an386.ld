/* Memory of QEMU's mps2-an386 as the conformance driver uses it: code, data and bss in ZBT
 * SSRAM1 (4 MB at 0, where the vector table must be); the stack at the top of the 16 MB
 * PSRAM. newlib's semihosting crt0 asks QEMU for the heap and stack (SYS_HEAPINFO), which
 * QEMU places in the RAM region that holds the stack pointer: the upper half of the PSRAM for
 * the heap, the stack from its top. */
MEMORY
{
    SSRAM1 (rwx) : ORIGIN = 0x00000000, LENGTH = 4M
    PSRAM (rwx)  : ORIGIN = 0x21000000, LENGTH = 16M
}

ENTRY(Reset_Handler)

__stack_top = ORIGIN(PSRAM) + LENGTH(PSRAM);

SECTIONS
{
    .text :
    {
        KEEP(*(.vectors))
        *(.text*)
        KEEP(*(.init))
        KEEP(*(.fini))
        *(.rodata*)
        . = ALIGN(4);
        KEEP(*(.eh_frame*))
    } > SSRAM1

    .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > SSRAM1
    .ARM.exidx :
    {
        __exidx_start = .;
        *(.ARM.exidx* .gnu.linkonce.armexidx.*)
        __exidx_end = .;
    } > SSRAM1

    .preinit_array :
    {
        PROVIDE_HIDDEN(__preinit_array_start = .);
        KEEP(*(.preinit_array))
        PROVIDE_HIDDEN(__preinit_array_end = .);
    } > SSRAM1
    .init_array :
    {
        PROVIDE_HIDDEN(__init_array_start = .);
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        PROVIDE_HIDDEN(__init_array_end = .);
    } > SSRAM1
    .fini_array :
    {
        PROVIDE_HIDDEN(__fini_array_start = .);
        KEEP(*(SORT(.fini_array.*)))
        KEEP(*(.fini_array))
        PROVIDE_HIDDEN(__fini_array_end = .);
    } > SSRAM1

    /* Loaded in place: the ELF loader writes .data where it runs. */
    .data : { *(.data*) . = ALIGN(8); } > SSRAM1

    .bss (NOLOAD) :
    {
        __bss_start__ = .;
        *(.bss*)
        *(COMMON)
        . = ALIGN(8);
        __bss_end__ = .;
    } > SSRAM1

    end = .;
    _end = .;
    __end__ = .;
}
