package qx.host;

import java.awt.Color;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.List;
import java.util.Locale;
import javax.imageio.ImageIO;

/**
 * A session at a glance: its screenshots in a grid, in the order they were taken, each with its
 * name and refresh number underneath.
 */
final class ContactSheet {
    static final int COLUMNS = 4;
    static final int THUMB_WIDTH = 384;
    static final int GAP = 12;
    static final int CAPTION_HEIGHT = 26;

    /** One screenshot of the session. */
    static final class Shot {
        final String name;
        final int refresh;
        final File file;

        Shot(String name, int refresh, File file) {
            this.name = name;
            this.refresh = refresh;
            this.file = file;
        }
    }

    private ContactSheet() {}

    /** Writes the sheet; screenshots that cannot be read leave a grey cell with their caption. */
    static void write(List<Shot> shots, File out, int frameWidth, int frameHeight) throws IOException {
        int thumbHeight = Math.max(1, Math.round((float) THUMB_WIDTH * frameHeight / frameWidth));
        int columns = Math.max(1, Math.min(COLUMNS, shots.size()));
        int rows = Math.max(1, (shots.size() + columns - 1) / columns);
        int cellHeight = thumbHeight + CAPTION_HEIGHT;
        BufferedImage sheet = new BufferedImage(GAP + columns * (THUMB_WIDTH + GAP), GAP + rows * (cellHeight + GAP),
                BufferedImage.TYPE_INT_RGB);
        Graphics2D g = sheet.createGraphics();
        g.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
        g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        g.setColor(new Color(40, 40, 44));
        g.fillRect(0, 0, sheet.getWidth(), sheet.getHeight());
        g.setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 15));
        FontMetrics metrics = g.getFontMetrics();
        for (int i = 0; i < shots.size(); ++i) {
            Shot shot = shots.get(i);
            int x = GAP + (i % columns) * (THUMB_WIDTH + GAP);
            int y = GAP + (i / columns) * (cellHeight + GAP);
            BufferedImage picture = shot.file.isFile() ? ImageIO.read(shot.file) : null;
            if (picture != null) {
                g.drawImage(picture, x, y, THUMB_WIDTH, thumbHeight, null);
            } else {
                g.setColor(new Color(90, 90, 90));
                g.fillRect(x, y, THUMB_WIDTH, thumbHeight);
            }
            g.setColor(new Color(230, 230, 230));
            String caption = String.format(Locale.ROOT, "%s  \u00b7  frame %d", shot.name, shot.refresh);
            while (metrics.stringWidth(caption) > THUMB_WIDTH && caption.length() > 4)
                caption = caption.substring(0, caption.length() - 2);
            g.drawString(caption, x + 2, y + thumbHeight + metrics.getAscent() + 4);
        }
        g.dispose();
        File parent = out.getAbsoluteFile().getParentFile();
        if (parent != null) parent.mkdirs();
        if (!ImageIO.write(sheet, "png", out)) throw new IOException("no PNG writer");
    }
}
