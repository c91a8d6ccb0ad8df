package qx.host;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;

/** The process's peak and present resident memory and the engine objects alive, at one moment. */
final class MemorySample {
    final long peakKilobytes;
    final long residentKilobytes;
    final long liveObjects;

    private MemorySample(long peakKilobytes, long residentKilobytes, long liveObjects) {
        this.peakKilobytes = peakKilobytes;
        this.residentKilobytes = residentKilobytes;
        this.liveObjects = liveObjects;
    }

    static MemorySample now() {
        long peak = -1, resident = -1;
        try {
            for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
                if (line.startsWith("VmHWM:")) peak = kilobytes(line);
                if (line.startsWith("VmRSS:")) resident = kilobytes(line);
            }
        } catch (IOException e) {
            // not Linux: memory stays unknown
        }
        return new MemorySample(peak, resident, ClinicNative.nativeLiveObjects());
    }

    @Override
    public String toString() {
        return String.format(Locale.ROOT, "peak resident %.1f MB, resident %.1f MB, %d live engine objects",
                peakKilobytes / 1024.0, residentKilobytes / 1024.0, liveObjects);
    }

    /** This sample against an earlier one, as changes in percent. */
    String against(MemorySample before) {
        return String.format(Locale.ROOT, "peak resident %s, resident %s, live engine objects %s",
                change(before.peakKilobytes, peakKilobytes), change(before.residentKilobytes, residentKilobytes),
                change(before.liveObjects, liveObjects));
    }

    private static String change(long before, long after) {
        if (before <= 0 || after < 0) return "unknown";
        return String.format(Locale.ROOT, "%+.1f %%", 100.0 * (after - before) / before);
    }

    private static long kilobytes(String statusLine) {
        String[] w = statusLine.trim().split("\\s+");
        return w.length >= 2 ? Long.parseLong(w[1]) : -1;
    }
}
