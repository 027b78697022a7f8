/*
 * Wraps CZipWriter behind an HZIP handle. CreateZip picks an output from the mode (a handle, a
 * file or a memory block), and ZipAdd opens a source through the platform and passes it to the
 * writer. ZipGetMemory ends the archive and exposes its block, and CloseZip ends the archive and
 * frees the handle. Every public function here passes its result through Finish, so the
 * process-wide last result always matches what the call returned, including when CreateZip returns
 * null.
 */
#include "reporter/zip_archive.h"

namespace vanto {

namespace {

ZipResult Finish(ZipResult result) {
  SetLastZipResult(result);
  return result;
}

// Returns ZR_OK, which is zero, so callers test it with a plain if. The checks run in this order:
// a null handle, then a handle of another kind, then one with no writer, and the first match wins.
ZipResult CheckHandle(HZIP zip) {
  if (!zip) return ZR_ARGS;
  if (zip->kind != 2) return ZR_ZMODE;
  if (!zip->writer) return ZR_NOTINITED;
  return ZR_OK;
}

}  // namespace

HZIP CreateZip(ZipPlatform& platform, void* target, unsigned size, int mode) {
  std::unique_ptr<ZipOutput> output;
  MemoryZipOutput* memory = nullptr;
  ZipResult result = ZR_OK;
  switch (mode) {
    case ZIP_HANDLE:
      result = target ? platform.OpenOutputHandle(target, output) : ZR_ARGS;
      break;
    case ZIP_FILENAME:
      result = target ? platform.CreateOutputFile(static_cast<const char*>(target), output) : ZR_ARGS;
      break;
    case ZIP_MEMORY:
      // A zero size is refused before the target is examined, so even a non-null block of size 0
      // yields ZR_MEMSIZE.
      if (size == 0) {
        result = ZR_MEMSIZE;
      } else if (target) {
        auto block = std::make_unique<MemoryZipOutput>(target, size);
        memory = block.get();
        output = std::move(block);
      } else {
        std::unique_ptr<MemoryZipOutput> block;
        result = platform.CreateMemoryOutput(size, block);
        memory = block.get();
        output = std::move(block);
      }
      break;
    default:
      result = ZR_ARGS;
  }
  // A platform call may report success yet leave the output empty; that is reported as
  // ZR_NOTINITED rather than returning a handle whose writer has nothing to write to.
  if (result != ZR_OK || !output) {
    Finish(result != ZR_OK ? result : ZR_NOTINITED);
    return nullptr;
  }
  auto* zip = new ZipArchiveRecord;
  zip->writer = std::make_unique<CZipWriter>(std::move(output));
  // Kept as a raw pointer only so that ZipGetMemory can reach Base and Used; the object itself is
  // owned by the writer through output.
  zip->memory = memory;
  Finish(ZR_OK);
  return zip;
}

ZipResult ZipAdd(ZipPlatform& platform, HZIP zip, const char* name, void* source, unsigned size, int mode) {
  if (ZipResult r = CheckHandle(zip)) return Finish(r);
  CZipWriter& writer = *zip->writer;
  // Refusals that come before the source is opened keep their own order: a previous error,
  // then an ended archive, then faulty arguments.
  if (writer.Failed()) return Finish(ZR_FAILED);
  if (writer.Ended()) return Finish(ZR_ENDED);
  if (!name || !*name) return Finish(ZR_ARGS);
  std::unique_ptr<ZipSource> input;
  ZipResult opened = ZR_OK;
  switch (mode) {
    case ZIP_HANDLE:
      opened = source ? platform.OpenSourceHandle(source, size, input) : ZR_ARGS;
      break;
    case ZIP_FILENAME:
      opened = source ? platform.OpenSourceFile(static_cast<const char*>(source), input) : ZR_ARGS;
      break;
    case ZIP_MEMORY:
      // A null block is accepted only together with size 0, which adds an empty entry.
      opened = source || size == 0 ? ZR_OK : ZR_ARGS;
      if (opened == ZR_OK) input = std::make_unique<MemoryZipSource>(source, size);
      break;
    case ZIP_FOLDER:
      // The input stays null, and the writer takes a null source as a folder entry.
      break;
    default:
      opened = ZR_ARGS;
  }
  if (opened != ZR_OK) return Finish(opened);
  return Finish(writer.Add(name, input.get()));
}

ZipResult ZipGetMemory(HZIP zip, void** base, unsigned* length) {
  if (ZipResult r = CheckHandle(zip)) return Finish(r);
  if (!zip->memory) return Finish(ZR_NOTMMAP);
  if (!base || !length) return Finish(ZR_ARGS);
  // Ending here writes the central directory and the end record, so the block handed back holds a
  // complete archive. A second call finds the writer ended and returns the same block. Used is the
  // highest position written, so header rewrites after a seek-back do not shorten it.
  if (!zip->writer->Ended()) {
    if (ZipResult r = zip->writer->End()) return Finish(r);
  }
  *base = zip->memory->Base();
  *length = static_cast<unsigned>(zip->memory->Used());
  return Finish(ZR_OK);
}

ZipResult CloseZip(HZIP zip) {
  if (ZipResult r = CheckHandle(zip)) return Finish(r);
  ZipResult result = zip->writer->Ended() ? ZR_OK : zip->writer->End();
  // The handle is freed even when End fails, and End's result is still reported. Freeing the
  // writer destroys the output, so a block created by the platform is released, and pointers
  // obtained from ZipGetMemory stop being usable.
  delete zip;
  return Finish(result);
}

}  // namespace vanto
