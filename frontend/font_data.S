// The game's font2, built into the binary so that text looks the same on every machine, with
// or without fonts installed. The build passes the font's path as SIXROOMS_FONT_FILE.
#if defined(__wasm__)
    // A WebAssembly object wants each data section named, with its flags spelled out.
    .section .rodata.sixrooms_font,"",@
#else
    .section .rodata
#endif
    .balign 16
    .global sixrooms_font_start
    .type sixrooms_font_start, @object
sixrooms_font_start:
    .incbin SIXROOMS_FONT_FILE
    .global sixrooms_font_end
    .type sixrooms_font_end, @object
sixrooms_font_end:
    .byte 0
    .size sixrooms_font_start, sixrooms_font_end - sixrooms_font_start
    .size sixrooms_font_end, 1

#if !defined(__wasm__)
    .section .note.GNU-stack, "", @progbits
#endif
