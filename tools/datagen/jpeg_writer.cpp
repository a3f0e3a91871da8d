/*
 * Turns RGB rows into an in-memory JPEG file and back through libjpeg. Both directions install an
 * error manager that jumps back into the calling function, so a libjpeg failure ends in one place:
 * encoding prints the message and exits the program, decoding releases its state and returns
 * false. Each call owns its codec state, and nothing is shared between calls.
 */
#include "jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace datagen {

namespace {

struct ErrorTrap {
    // Must stay the first member: onError receives a pointer to this manager and casts it back to
    // the whole trap to reach the jump buffer.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void onError(j_common_ptr info) {
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
    std::longjmp(trap->jump, 1);
}

void silence(j_common_ptr, int) {}

}  // namespace

std::vector<uint8_t> encodeJpeg(const uint8_t* rgb, int width, int height, const JpegEncoding& enc) {
    jpeg_compress_struct cinfo;
    ErrorTrap trap;
    cinfo.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(trap.jump)) {
        // Our own inputs only; a refusal here is a fault in the generator.
        char text[JMSG_LENGTH_MAX];
        trap.mgr.format_message(reinterpret_cast<j_common_ptr>(&cinfo), text);
        std::fprintf(stderr, "datagen: libjpeg refused a picture: %s\n", text);
        std::exit(1);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and resets the tables and sampling, so the picture's own
    // settings must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, enc.quality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = TRUE;
    // Luma factors relative to chroma's 1x1: S420 gives h=2, v=2, so one chroma sample covers 2x2
    // pixels; S422 gives 2x1, S440 1x2 and S444 1x1.
    const int h = enc.sampling == Sampling::S420 || enc.sampling == Sampling::S422 ? 2 : 1;
    const int v = enc.sampling == Sampling::S420 || enc.sampling == Sampling::S440 ? 2 : 1;
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.restart_in_rows = enc.restartRows;
    if (enc.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const int stride = width * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // libjpeg allocated this buffer with malloc, and the size is final only after
    // jpeg_finish_compress; copy first, then free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

bool decodeJpeg(const std::vector<uint8_t>& file, int* width, int* height,
                std::vector<uint8_t>* rgb) {
    jpeg_decompress_struct dinfo;
    ErrorTrap trap;
    dinfo.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = onError;
    trap.mgr.emit_message = silence;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&dinfo);
        return false;
    }
    jpeg_create_decompress(&dinfo);
    jpeg_mem_src(&dinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&dinfo, TRUE);
    // jpeg_read_header picks a default output space, so this must come between it and
    // jpeg_start_decompress.
    dinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&dinfo);
    *width = static_cast<int>(dinfo.output_width);
    *height = static_cast<int>(dinfo.output_height);
    rgb->assign(size_t(*width) * *height * 3, 0);
    while (dinfo.output_scanline < dinfo.output_height) {
        JSAMPROW row = rgb->data() + static_cast<size_t>(dinfo.output_scanline) * *width * 3;
        jpeg_read_scanlines(&dinfo, &row, 1);
    }
    jpeg_finish_decompress(&dinfo);
    jpeg_destroy_decompress(&dinfo);
    return true;
}

}  // namespace datagen
