import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { createHash } from "node:crypto";
import type { Plugin } from "vite";

const root = fileURLToPath(new URL("./assets", import.meta.url));
// The interface reads the product's name and version from the repository's produit.json.
const produit = fileURLToPath(new URL("../produit.json", import.meta.url));

/**
 * The page's own inline scripts (the theme applied before the first paint) are allowed by their
 * SHA-256 in the `script-src` of the page's security policy, computed from the page as built, so
 * that the policy needs no 'unsafe-inline' for scripts. The host serves the page under the same
 * policy (it reads it from the page).
 */
function empreintesScriptsEnLigne(): Plugin {
  return {
    name: "kalixo-empreintes-scripts",
    transformIndexHtml: {
      order: "post",
      handler(html) {
        const empreintes = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map(
          (m) => `'sha256-${createHash("sha256").update(m[1], "utf8").digest("base64")}'`,
        );
        const directive = /(<meta http-equiv="Content-Security-Policy" content="[^"]*script-src 'self')/;
        if (!directive.test(html)) throw new Error("index.html : politique de sécurité sans script-src 'self'.");
        return empreintes.length === 0 ? html : html.replace(directive, `$1 ${[...new Set(empreintes)].join(" ")}`);
      },
    },
  };
}

export default defineConfig({
  root,
  publicDir: "public",
  base: "/",
  plugins: [react(), empreintesScriptsEnLigne()],
  server: { fs: { allow: [fileURLToPath(new URL(".", import.meta.url)), produit] } },
  build: {
    outDir: fileURLToPath(new URL("./dist", import.meta.url)),
    emptyOutDir: true,
    assetsDir: "assets",
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: [...["socle", "access", "documents", "ecrans", "app", "assets"].flatMap((d) => [`${d}/**/*.test.ts`, `${d}/**/*.test.tsx`]), "architecture.test.ts"],
    environment: "node",
    setupFiles: ["./vitest.setup.ts"],
  },
});
