/*
 * Builds a zip archive wholly in memory with libzip and returns its bytes. The archive is written
 * only when it is closed, so each entry's data must stay alive until then, and the buffer is read
 * back afterwards.
 */
#include "support/TestZip.h"

#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace test {

std::string MakeZip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("zip_open_from_source failed");
    // Closing the archive gives up its hold on the source; this extra one keeps the buffer
    // readable after that and is paid back by zip_source_free.
    zip_source_keep(buffer);
    for (const ZipEntry& e : entries) {
        zip_source_t* data = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
        zip_int64_t index = zip_file_add(zip, e.name.c_str(), data, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error("zip_file_add failed: " + std::string(zip_strerror(zip)));
        auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(zip, i, e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
        // Unix keeps a file's mode in the upper 16 bits of the attributes, hence the shift.
        if (e.link) zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string out(static_cast<size_t>(size), '\0');
    zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

} // namespace test
